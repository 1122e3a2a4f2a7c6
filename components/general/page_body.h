#pragma once

#include <QBoxLayout>
#include <QString>
#include <QWidget>

// A page's body: a widget filling the page (what its fade-in moves), named when a name is given,
// laid out by a Layout (QVBoxLayout or QHBoxLayout) without margins or spacing, which it returns.
//
//   auto *column = pageBody<QVBoxLayout>(this, m_body);
template<class Layout> Layout *pageBody(QWidget *page, QWidget *&body, const QString &name = {})
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    body = new QWidget(page);
    if (!name.isEmpty())
        body->setObjectName(name);
    outer->addWidget(body);
    auto *layout = new Layout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
