#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// A dialog's field: a caption over a line edit in a box of their own, no margins, 6 apart; the edit
// takes the caption as its accessible name and aligns its text to the right. The dialog adds its
// icon, binding and anything under the edit.
struct CaptionedEdit
{
    QWidget *box;
    QVBoxLayout *column;
    QLabel *caption;
    QLineEdit *edit;
};
CaptionedEdit captionedEdit(QWidget *parent, const QString &label);
