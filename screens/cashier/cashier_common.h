#pragma once

#include "components/general/icons.h"
#include "models/json_rules.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QColor>
#include <QPushButton>
#include <QString>

// Shared by the till's page, panel, cart and picker.
namespace CashierLook {

using namespace Qt::Literals::StringLiterals;

// The shop's currency symbol, "ج.م" when it has none.
inline QString currency()
{
    if (AppGlobals::currentVendor && AppGlobals::currentVendor->gymCurrency
        && !AppGlobals::currentVendor->gymCurrency->isEmpty())
        return *AppGlobals::currentVendor->gymCurrency;
    return u"ج.م"_s;
}

// Two decimals, a space and the symbol.
inline QString money(double value)
{
    return JsonRules::moneyText(value) + u' ' + currency();
}

inline QString css(const QColor &c)
{
    return GlobalColors::css(c);
}

// A square icon button tinted with the colour: 10 % fill, 30 % border, the icon in the colour.
inline void styleIconButton(QPushButton *button, const QColor &colour, const QString &icon, int side, int iconPx,
                            int radius)
{
    button->setFixedSize(side, side);
    button->setIcon(Icons::materialIcon(icon, colour, iconPx));
    button->setIconSize(QSize(iconPx, iconPx));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { background: %1; border: 1px solid %2; border-radius: %3px; }"
                          u"QPushButton:hover { background: %4; }"_s.arg(
                              css(GlobalColors::withOpacity(colour, 0.10)), css(GlobalColors::withOpacity(colour, 0.30)))
                              .arg(radius)
                              .arg(css(GlobalColors::withOpacity(colour, 0.18))));
}

} // namespace CashierLook

#include "blocs/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace CashierLook {

// Keeps a line edit and a holder's text field equal; edited runs after each change typed.
inline void bind(QLineEdit *edit, TextField *field, std::function<void()> edited = {})
{
    edit->setText(field->text());
    QObject::connect(edit, &QLineEdit::textChanged, field, [field, edited](const QString &t) {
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

inline void bind(QPlainTextEdit *edit, TextField *field)
{
    edit->setPlainText(field->text());
    QObject::connect(edit, &QPlainTextEdit::textChanged, field, [edit, field] {
        if (edit->toPlainText() != field->text())
            field->setText(edit->toPlainText());
    });
    QObject::connect(field, &TextField::textChanged, edit, [edit](const QString &t) {
        if (edit->toPlainText() != t)
            edit->setPlainText(t);
    });
}

} // namespace CashierLook
