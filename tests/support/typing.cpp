/*
 * Feeds text to widgets as synthetic events, key by key or as one input method commit; sendEvent
 * delivers them directly, so the widget has received the text when the call returns.
 */
#include "tests/support/typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

void typeKeys(QWidget *widget, const QString &text, bool focus)
{
    if (focus)
        widget->setFocus();
    for (const QChar c : text) {
        // The character travels as the event's text, so no key code has to exist for it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

void replaceText(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeKeys(edit, text);
}

void commitText(QLineEdit *edit, const QString &text, bool focus)
{
    if (focus)
        edit->setFocus();
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}
