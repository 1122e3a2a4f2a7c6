#pragma once

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class TextField;

// Keeps a line edit and a holder's text field equal, starting from the field's text. edited (if
// given) runs after each change typed into the edit, not after changes made to the field.
// (Not named bind: std::bind would take part in the overload set of a call with a std argument.)
void bindField(QLineEdit *edit, TextField *field, std::function<void()> edited = {});
// The same for a several-line input.
void bindField(QPlainTextEdit *edit, TextField *field, std::function<void()> edited = {});
