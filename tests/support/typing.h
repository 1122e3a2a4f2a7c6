#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Types text into widget as key presses, one character at a time (any script, unlike
// QTest::keyClicks), giving it the focus first unless told not to.
void typeKeys(QWidget *widget, const QString &text, bool focus = true);
// Empties edit (select all, Backspace) and types text into it.
void replaceText(QLineEdit *edit, const QString &text);
// Hands edit text as an input method commits it: one event, any script.
void commitText(QLineEdit *edit, const QString &text, bool focus = true);
