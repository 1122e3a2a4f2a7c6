/*
 * Holds the shared style sheets of the dialogs and builds the pickers' foot. addPickerFoot creates
 * the buttons once and wires Cancel, while stylePickerFoot sets their colours and can be run again
 * whenever the theme changes.
 */
#include "screens/employees/employee_dialog_parts.h"

#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "src/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

QString quietButtonSheet(const QWidget *context)
{
    return u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;padding:9px "
           u"20px;}"
           u"QPushButton:hover{background:%3;}"_s.arg(css(GlobalColors::textSecondary(context)),
                                                      css(GlobalColors::border(context)),
                                                      css(GlobalColors::surface(context)));
}

QString filledButtonSheet(const QColor &colour, const QColor &text)
{
    // The hover and disabled colours are derived from the two given: hover is 12 % brighter,
    // disabled keeps 35 % of the background's opacity and 60 % of the text's.
    return u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:9px "
           u"22px;font-weight:700;}"
           u"QPushButton:hover{background:%3;}QPushButton:disabled{background:%4;color:%5;}"_s.arg(
               css(colour), css(text), css(colour.lighter(112)), css(GlobalColors::withOpacity(colour, 0.35)),
               css(GlobalColors::withOpacity(text, 0.6)));
}

QPushButton *footButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

QString titleSheet(const QWidget *context)
{
    // There is no selector, so the sheet suits being set directly on the title label.
    return u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(GlobalColors::textPrimary(context)));
}

PickerFoot addPickerFoot(AppDialog *dialog)
{
    const PickerFoot foot {footButton(u"Cancel"_s, u"cancelButton"_s, dialog->card()),
                           footButton(u"OK"_s, u"okButton"_s, dialog->card())};
    // The stretch goes in first and pushes both buttons to the end of the row.
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(foot.cancel);
    dialog->actions()->addWidget(foot.ok);
    // OK stays unconnected here, because what it accepts differs by picker; the caller wires it
    // through the returned struct.
    QObject::connect(foot.cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    return foot;
}

void stylePickerFoot(const PickerFoot &foot, const QWidget *context)
{
    foot.cancel->setStyleSheet(quietButtonSheet(context));
    foot.ok->setStyleSheet(filledButtonSheet(GlobalColors::primary, Qt::white));
}
