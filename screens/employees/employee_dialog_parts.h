#pragma once

#include <QColor>
#include <QString>

class AppDialog;
class QPushButton;
class QWidget;

// The look the employee dialogs share: the title, and the two buttons at a dialog's foot (a quiet
// one and a filled one).
QString quietButtonSheet(const QWidget *context);
QString filledButtonSheet(const QColor &colour, const QColor &text);
QPushButton *footButton(const QString &text, const QString &name, QWidget *parent);
QString titleSheet(const QWidget *context);

// The pickers' foot: "Cancel", which closes the dialog, and "OK", at the end of its action row.
struct PickerFoot
{
    QPushButton *cancel;
    QPushButton *ok;
};
PickerFoot addPickerFoot(AppDialog *dialog);
void stylePickerFoot(const PickerFoot &foot, const QWidget *context);
