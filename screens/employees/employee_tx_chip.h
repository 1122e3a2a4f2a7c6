#pragma once

#include "components/general/choice_button.h"

// A filter chip: icon and text, its selected look fading in and out over 180 ms.
class EmployeeTxChip : public ChoiceButton
{
    Q_OBJECT
public:
    EmployeeTxChip(const QString &text, const QString &icon, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
