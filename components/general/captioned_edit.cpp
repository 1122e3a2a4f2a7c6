/*
 * Builds a captioned line edit whose parts are children of the returned box, so they go with it.
 */
#include "components/general/captioned_edit.h"

#include "components/general/plain_label.h"

#include <QLineEdit>
#include <QVBoxLayout>

CaptionedEdit captionedEdit(QWidget *parent, const QString &label)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = plainLabel(label, box);
    auto *edit = new QLineEdit(box);
    edit->setAccessibleName(label);
    // Without AlignAbsolute, a right-to-left layout would mirror AlignRight to the left.
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(caption);
    column->addWidget(edit);
    return {box, column, caption, edit};
}
