#pragma once

#include <QLabel>
#include <QString>

// A label that shows its text as written: never read as rich text, whatever it holds; named when
// a name is given.
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}
