#include "components/general/field_binding.h"

#include "blocs/text_field.h"

#include <QLineEdit>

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
