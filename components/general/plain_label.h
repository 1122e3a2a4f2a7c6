#pragma once

#include <QLabel>
#include <QString>

// A label that shows its text as written: never read as rich text, whatever it holds.
inline QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
