#pragma once

#include <QColor>

#include <functional>

class QWidget;

// The theme colours, picked by the nearest AppCubit above a widget, and the fixed accents.
class GlobalColors
{
public:
    GlobalColors() = delete;

    static bool isDark(const QWidget *context);

    static QColor bg(const QWidget *context);
    static QColor surface(const QWidget *context);
    static QColor card(const QWidget *context);
    static QColor border(const QWidget *context);
    static QColor textPrimary(const QWidget *context);
    static QColor textSecondary(const QWidget *context);

    static inline const QColor primary {0x6C, 0x63, 0xFF};
    static inline const QColor primaryLight {0x8B, 0x85, 0xFF};
    static inline const QColor success {0x27, 0xD2, 0x7A};
    static inline const QColor error {0xFF, 0x5C, 0x6A};
    static inline const QColor warning {0xFF, 0xBF, 0x47};
    static inline const QColor info {0x4F, 0xA3, 0xE0};

    // The colour with the given opacity (0 to 1).
    static QColor withOpacity(QColor colour, double opacity);
    // "rgba(r,g,b,a)" for style sheets.
    static QString css(const QColor &colour);

    // A page's style sheet: its background (the page selected by object name) and thin scroll bars
    // on transparent tracks with rounded handles in the secondary text colour.
    static QString pageSheet(const QWidget *page, int horizontalBarHeight, int horizontalBarMargin);
    // A page's top bar under its title: the surface with a border line below.
    static QString topBarSheet(const QWidget *context);
    // The rounded tile behind a page's title icon, in the primary gradient.
    static QString titleTileSheet();

    // Calls render now and after every theme switch of the nearest AppCubit while widget lives.
    static void watch(QWidget *widget, std::function<void()> render);
};
