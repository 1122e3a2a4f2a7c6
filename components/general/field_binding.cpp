#include "components/general/field_binding.h"

#include "blocs/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void bindField(QLineEdit *edit, TextField *field, std::function<void()> edited)
{
    edit->setText(field->text());
    QObject::connect(edit, &QLineEdit::textChanged, field, [field, edited = std::move(edited)](const QString &t) {
        if (t == field->text())
            return;
        field->setText(t);
        if (edited)
            edited();
    });
    QObject::connect(field, &TextField::textChanged, edit, [edit](const QString &t) {
        if (edit->text() != t)
            edit->setText(t);
    });
}

void bindField(QPlainTextEdit *edit, TextField *field, std::function<void()> edited)
{
    edit->setPlainText(field->text());
    QObject::connect(edit, &QPlainTextEdit::textChanged, field, [edit, field, edited = std::move(edited)] {
        const QString t = edit->toPlainText();
        if (t == field->text())
            return;
        field->setText(t);
        if (edited)
            edited();
    });
    QObject::connect(field, &TextField::textChanged, edit, [edit](const QString &t) {
        if (edit->toPlainText() != t)
            edit->setPlainText(t);
    });
}
