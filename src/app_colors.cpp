/*
 * Turns the theme held by an AppCubit into colours and style-sheet texts. The themed colours go
 * through pick, which asks isDark anew on each call, so a colour or sheet is a snapshot that does
 * not follow a later theme switch. Code that applies one to a widget therefore belongs in the
 * render function given to watch.
 */
#include "src/app_colors.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"

#include <QWidget>

using namespace Qt::Literals::StringLiterals;

// A widget with no AppCubit to be found gets the dark theme.
bool GlobalColors::isDark(const QWidget *context)
{
    const AppCubit *theme = lookup<AppCubit>(context);
    return theme ? theme->isDark() : true;
}

namespace {
// The values are 0xAARRGGBB: 0xFF0F1117 is an opaque 15, 17, 23.
QColor pick(const QWidget *context, QRgb dark, QRgb light)
{
    return QColor::fromRgba(GlobalColors::isDark(context) ? dark : light);
}
} // namespace

QColor GlobalColors::bg(const QWidget *c)
{
    return pick(c, 0xFF0F1117, 0xFFF4F5FA);
}
QColor GlobalColors::surface(const QWidget *c)
{
    return pick(c, 0xFF1A1D27, 0xFFFFFFFF);
}
QColor GlobalColors::card(const QWidget *c)
{
    return pick(c, 0xFF21253A, 0xFFEEF0FA);
}
QColor GlobalColors::border(const QWidget *c)
{
    return pick(c, 0xFF2C3050, 0xFFD8DAEA);
}
QColor GlobalColors::textPrimary(const QWidget *c)
{
    return pick(c, 0xFFEEEEF4, 0xFF12141E);
}
QColor GlobalColors::textSecondary(const QWidget *c)
{
    return pick(c, 0xFF8A8FAB, 0xFF5A607A);
}

QColor GlobalColors::withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return colour;
}

// Alpha is written as 0 to 255, not as a fraction: the dark secondary text at 0.45 becomes
// rgba(138,143,171,115).
QString GlobalColors::css(const QColor &c)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The object name is copied into the selector, so the page must have its final name before this is
// called.
QString GlobalColors::pageSheet(const QWidget *page, int horizontalBarHeight, int horizontalBarMargin)
{
    return u"#%1 { background: %2; }"
           u"QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
           u"QScrollBar:horizontal { background: transparent; height: %3px; margin: %4px; }"
           u"QScrollBar::handle { background: %5; border-radius: 3px; min-height: 24px; min-width: 24px; }"
           u"QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
           u"QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"_s.arg(
               page->objectName(), css(bg(page)), QString::number(horizontalBarHeight),
               QString::number(horizontalBarMargin), css(withOpacity(textSecondary(page), 0.45)));
}

QString GlobalColors::topBarSheet(const QWidget *context)
{
    return u"#topBar { background: %1; border-bottom: 1px solid %2; }"_s.arg(css(surface(context)),
                                                                             css(border(context)));
}

// Uses fixed accents only, so this sheet needs no renewal on a theme switch.
QString GlobalColors::titleTileSheet()
{
    return u"border-radius: 10px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
           u" stop:1 %2);"_s.arg(css(primary), css(primaryLight));
}

void GlobalColors::watch(QWidget *widget, std::function<void()> render)
{
    // Must run before the move below, which empties render. The AppCubit is looked up just once,
    // so the widget must already have its place in the widget tree; if none is found, this is the
    // only call.
    render();
    if (AppCubit *theme = lookup<AppCubit>(widget))
        QObject::connect(theme, &StateHolder::changed, widget, std::move(render));
}
