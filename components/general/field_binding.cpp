#include "components/general/field_binding.h"

#include "blocs/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Keeps the edit's text, read by get and written by set, and the field equal; changed is the
// edit's signal of a new text.
template<typename Edit, typename Changed>
void bindText(Edit *edit, Changed changed, QString (Edit::*get)() const, void (Edit::*set)(const QString &),
              TextField *field, std::function<void()> edited)
{
    (edit->*set)(field->text());
    QObject::connect(edit, changed, field, [edit, get, field, edited = std::move(edited)] {
        const QString t = (edit->*get)();
        if (t == field->text())
            return;
        field->setText(t);
        if (edited)
            edited();
    });
    QObject::connect(field, &TextField::textChanged, edit, [edit, get, set](const QString &t) {
        if ((edit->*get)() != t)
            (edit->*set)(t);
    });
}

} // namespace

void bindField(QLineEdit *edit, TextField *field, std::function<void()> edited)
{
    bindText(edit, &QLineEdit::textChanged, &QLineEdit::text, &QLineEdit::setText, field, std::move(edited));
}

void bindField(QPlainTextEdit *edit, TextField *field, std::function<void()> edited)
{
    bindText(edit, &QPlainTextEdit::textChanged, &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText,
             field, std::move(edited));
}
