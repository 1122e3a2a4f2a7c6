#include "src/app_colors.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"

#include <QWidget>

using namespace Qt::Literals::StringLiterals;

bool GlobalColors::isDark(const QWidget *context)
{
    const AppCubit *theme = lookup<AppCubit>(context);
    return theme ? theme->isDark() : true;
}

namespace {
QColor pick(const QWidget *context, QRgb dark, QRgb light)
{
    return QColor::fromRgba(GlobalColors::isDark(context) ? dark : light);
}
} // namespace

QColor GlobalColors::bg(const QWidget *c) { return pick(c, 0xFF0F1117, 0xFFF4F5FA); }
QColor GlobalColors::surface(const QWidget *c) { return pick(c, 0xFF1A1D27, 0xFFFFFFFF); }
QColor GlobalColors::card(const QWidget *c) { return pick(c, 0xFF21253A, 0xFFEEF0FA); }
QColor GlobalColors::border(const QWidget *c) { return pick(c, 0xFF2C3050, 0xFFD8DAEA); }
QColor GlobalColors::textPrimary(const QWidget *c) { return pick(c, 0xFFEEEEF4, 0xFF12141E); }
QColor GlobalColors::textSecondary(const QWidget *c) { return pick(c, 0xFF8A8FAB, 0xFF5A607A); }

QColor GlobalColors::withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return colour;
}

QString GlobalColors::css(const QColor &c)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

void GlobalColors::watch(QWidget *widget, std::function<void()> render)
{
    render();
    if (AppCubit *theme = lookup<AppCubit>(widget))
        QObject::connect(theme, &StateHolder::changed, widget, std::move(render));
}
