/*
 * Draws the bar at the top of the window and passes its taps on. MyAppBar::rebuild creates the
 * child widgets from AppGlobals::currentUser and the current index, and render then gives them the
 * colours of the theme, so a rebuild after construction has to be followed by render, as
 * setCurrentIndex does. A page item's tap goes to the callback given to the constructor, the
 * window buttons act on AppPresets::instance, and the theme switch asks the AppCubit found from
 * the bar. The item, window button and switch classes paint themselves and read the theme's
 * colours while painting.
 */
#include "components/index/appbar.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "components/general/focus_moves.h"
#include "components/general/icons.h"
#include "screens/settings/settings.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

// ---- AppBarNavItem

AppBarNavItem::AppBarNavItem(std::function<QPixmap(const QColor &, int)> icon, const QString &label,
                             bool isActive, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_active(isActive)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    // The hover growth: in 180 ms the scale goes from 1.0 to 1.04, and each new value repaints the
    // item.
    _ctrl.setDuration(180);
    _ctrl.setStartValue(1.0);
    _ctrl.setEndValue(1.04);
    _ctrl.setEasingCurve(Curves::easeOut());
    connect(&_ctrl, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize AppBarNavItem::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(13);
    const int label = QFontMetrics(f).horizontalAdvance(text());
    // Adds up what paintEvent lays out: sides, icon, gap, label and, on the active item, the dot
    // with its gap. A label of 50 px gives 12 + 17 + 7 + 50 + 12 + 4 = 102 px, or 113 when active.
    return QSize(12 + 17 + 7 + label + (m_active ? 6 + 5 : 0) + 12 + 4, 38);
}

void AppBarNavItem::enterEvent(QEnterEvent *)
{
    m_hover = true;
    // Starting a running animation does nothing, so when the pointer comes back during the
    // shrinking, the new direction alone turns the scale round from where it stands.
    _ctrl.setDirection(QAbstractAnimation::Forward);
    _ctrl.start();
    update();
}

void AppBarNavItem::leaveEvent(QEvent *)
{
    m_hover = false;
    _ctrl.setDirection(QAbstractAnimation::Backward);
    _ctrl.start();
    update();
}

void AppBarNavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = _ctrl.currentValue().isValid() ? _ctrl.currentValue().toDouble() : 1.0;
    // Moves the origin to the centre for the scaling and back again, so the item grows about its
    // middle and not from its top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    // The inset leaves room for the growth: in height 38 px become a 32 px box, which reaches
    // 33.28 px at the full scale.
    const QRectF box = QRectF(rect()).adjusted(2, 3, -2, -3);
    QColor fg;
    // Active is tested before hover, so the pointer changes only the scale of the active item and
    // not its colours. The chosen fg serves the icon and the label alike.
    if (m_active) {
        QLinearGradient g(box.topRight(), box.bottomLeft());
        g.setColorAt(0, GlobalColors::withOpacity(GlobalColors::primary, 0.18));
        g.setColorAt(1, GlobalColors::withOpacity(GlobalColors::primaryLight, 0.08));
        p.setBrush(g);
        p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::primary, 0.35), 1));
        fg = GlobalColors::primaryLight;
    } else if (m_hover) {
        p.setBrush(GlobalColors::withOpacity(GlobalColors::card(this), 0.6));
        p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(this), 0.6), 1));
        fg = GlobalColors::textPrimary(this);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::NoPen);
        fg = GlobalColors::textSecondary(this);
    }
    p.drawRoundedRect(box, 10, 10);
    // Right to left: icon at the right, then the label, then the dot.
    double x = box.right() - 10 - 17;
    p.drawPixmap(QRectF(x, box.center().y() - 8.5, 17, 17), m_icon(fg, 17), QRectF());
    QFont f = font();
    f.setPixelSize(13);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    f.setWeight(m_active ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(fg);
    const int labelWidth = QFontMetrics(f).horizontalAdvance(text());
    // x walks leftwards from the icon. In an item 113 px wide with a label measuring 50, the icon
    // starts at 84, the label at 27 and the dot's room at 16.
    x -= 7 + labelWidth;
    p.drawText(QRectF(x, box.top(), labelWidth + 2, box.height()), Qt::AlignVCenter | Qt::AlignRight, text());
    if (m_active) {
        x -= 6 + 5;
        p.setPen(Qt::NoPen);
        p.setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.35));
        // The faint halo goes first, so the solid dot with the same centre stays on top of it.
        p.drawEllipse(QPointF(x + 2.5, box.center().y()), 4.5, 4.5);
        p.setBrush(GlobalColors::primary);
        p.drawEllipse(QPointF(x + 2.5, box.center().y()), 2.5, 2.5);
    }
}

// ---- WindowControl

WindowControl::WindowControl(const QColor &colour, const QString &icon, const QString &accessibleName,
                             std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_colour(colour)
    , m_iconName(icon)
{
    setFixedSize(21, 21);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void WindowControl::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}
void WindowControl::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void WindowControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    if (m_hover) {
        // The glow is four discs drawn from the largest to the smallest: radius 10.5 at opacity
        // 0.12 down to radius 7.5 at 0.3. They overlap, so it grows denser towards the button. The
        // largest just fills the 21 px widget.
        for (int i = 4; i >= 1; --i) {
            p.setBrush(GlobalColors::withOpacity(m_colour, 0.6 / (i + 1)));
            p.drawEllipse(c, 6.5 + i, 6.5 + i);
        }
    }
    p.setBrush(m_colour);
    p.drawEllipse(c, 6.5, 6.5);
    // The symbol shows only under the pointer; otherwise the button is a plain disc, told apart by
    // its colour, tool tip and accessible name.
    if (m_hover)
        p.drawPixmap(QRectF(c.x() - 4, c.y() - 4, 8, 8),
                     Icons::material(m_iconName, QColor(0, 0, 0, 153), 8, 4), QRectF());
}

// ---- ThemeSwitch

ThemeSwitch::ThemeSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(52, 26);
    // A screen reader reads it as a switch that is on in the dark theme.
    setAccessibleName(u"الوضع الداكن"_s);
    setCheckable(true);
    setChecked(m_dark);
    setCursor(Qt::PointingHandCursor);
    m_anim.setDuration(250);
    m_anim.setEasingCurve(Curves::easeInOut());
    m_anim.setStartValue(0.0);
    m_anim.setEndValue(1.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ThemeSwitch::setDark(bool dark)
{
    // A tap has already flipped the checked state of this checkable button, so it is set again
    // from the theme, ahead of the early return. setChecked does not emit clicked, so this cannot
    // switch the theme once more.
    setChecked(dark);
    // Nothing to do when the knob rests at the light end. Time 0 is let through because a switch
    // that starts out light has not left it yet: the branch below then puts the time at 250
    // without a run.
    if (dark == m_dark && m_anim.state() != QAbstractAnimation::Running && m_anim.currentTime() != 0)
        return;
    const bool changed = dark != m_dark;
    m_dark = dark;
    if (changed) {
        // The animation's value is 0 for dark and 1 for light, so a change to dark runs it
        // backward.
        m_anim.setDirection(dark ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
        m_anim.start();
    } else {
        m_anim.setCurrentTime(dark ? 0 : m_anim.duration());
    }
    update();
}

void ThemeSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 0 is dark (knob at the right end), 1 is light (knob at the left end).
    const double t = m_anim.state() == QAbstractAnimation::Running ? m_anim.currentValue().toDouble()
                                                                   : (m_dark ? 0.0 : 1.0);
    // Mixes channel by channel: t = 0 gives a, t = 1 gives b, and t = 0.25 a quarter of the way
    // between them.
    auto mix = [t](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    const QColor accent = mix(GlobalColors::primary, GlobalColors::warning);
    // Inset by half the 1.2 px pen, so the outline is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setBrush(GlobalColors::withOpacity(accent, 0.2));
    p.setPen(QPen(GlobalColors::withOpacity(accent, 0.5), 1.2));
    p.drawRoundedRect(box, 13, 13);
    const QColor dim = GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.4);
    // The icons change colour at once with m_dark, while the accent and the knob follow t through
    // the animation.
    p.drawPixmap(QRectF(width() - 6 - 13, (height() - 13) / 2.0, 13, 13),
                 Icons::material(u"dark_mode"_s, m_dark ? GlobalColors::primaryLight : dim, 13), QRectF());
    p.drawPixmap(QRectF(6, (height() - 13) / 2.0, 13, 13),
                 Icons::material(u"light_mode"_s, m_dark ? dim : GlobalColors::warning, 13), QRectF());
    // At 52 px wide the knob's centre runs from 39 (dark) through 26 at the half to 13 (light). It
    // is drawn after the icons and so covers the one at its end.
    const double right = width() - 3 - 10, left = 3 + 10;
    const QPointF knob(right + (left - right) * t, height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(GlobalColors::withOpacity(accent, 0.25));
    p.drawEllipse(knob, 12.5, 12.5);
    p.setBrush(accent);
    p.drawEllipse(knob, 10, 10);
}

// ---- MyAppBar

namespace {
struct NavEntry
{
    AppScreen screen;
    QString label;
    std::function<QPixmap(const QColor &, int)> icon;
};

// Built at the first call and kept. Its order is the order of the items in the bar, but not their
// page index, which rebuild takes from the user's own list. The icons are functions because an
// item draws its icon in the colour of its current state.
const QList<NavEntry> &navTable()
{
    static const QList<NavEntry> table = {
        {AppScreen::cashier, u"الكاشير"_s,
         [](const QColor &c, int px) {
             return Icons::cashRegister(c, px);
         }},
        {AppScreen::transactions, u"المعاملات"_s,
         [](const QColor &c, int px) {
             return Icons::material(u"receipt_long"_s, c, px);
         }},
        {AppScreen::products, u"المنتجات"_s,
         [](const QColor &c, int px) {
             return Icons::material(u"inventory"_s, c, px);
         }},
        {AppScreen::clients, u"الأشخاص"_s,
         [](const QColor &c, int px) {
             return Icons::material(u"contacts"_s, c, px);
         }},
        {AppScreen::employees, u"الموظفين"_s,
         [](const QColor &c, int px) {
             return Icons::material(u"people"_s, c, px);
         }},
    };
    return table;
}
} // namespace

MyAppBar::MyAppBar(int currentIndex, std::function<void(int)> onPageChange, QWidget *parent)
    : QWidget(parent)
    , m_index(currentIndex)
    , m_onPageChange(std::move(onPageChange))
{
    setObjectName(u"myAppBar"_s);
    // A control elsewhere that is disabled or hidden does not hand the focus to the window's buttons.
    FocusMoves::keepOut(this);
    setFixedHeight(62);
    // With this direction the row fills from the right, so what rebuild adds first stands at the
    // right edge.
    setLayoutDirection(Qt::RightToLeft);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 0, 16, 0);
    m_row->setSpacing(0);
    rebuild();
    // A theme change needs only new colours, so render is registered and the widgets stay as they
    // are.
    GlobalColors::watch(this, [this] { render(); });
}

// The limit is the window's width: above 1024 up to 100 characters are kept without dots; from
// 1024 down the name is cut to ten and dots always follow, so an absent name gives the dots alone.
QString MyAppBar::chipName(const std::optional<QString> &name, int windowWidth)
{
    const QString text = name.value_or(QString());
    if (windowWidth > 1024)
        return text.left(100);
    return text.left(10) + u"..."_s;
}

QString MyAppBar::chipLetter(const std::optional<QString> &name)
{
    return name && !name->isEmpty() ? name->left(1) : u"م"_s;
}

void MyAppBar::rebuild()
{
    // takeAt hands over the layout item but leaves its widget a child of the bar, so both are
    // deleted. For spacings and the stretch widget() is null, which delete accepts.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointed to widgets deleted just now. With nobody signed in the chip's two stay null,
    // which render and resizeEvent test for.
    m_items.clear();
    m_chip = nullptr;
    m_chipName = nullptr;

    // Right edge: close, maximize or restore, minimize.
    auto *close = new WindowControl(
        QColor(0xFF, 0x5F, 0x57), u"close"_s, u"إغلاق النافذة"_s, [] { _close(); }, this);
    close->setObjectName(u"windowClose"_s);
    auto *toggle = new WindowControl(
        QColor(0x28, 0xC8, 0x40), u"fullscreen"_s, u"تكبير النافذة أو استعادتها"_s, [] { _toggle(); }, this);
    toggle->setObjectName(u"windowToggle"_s);
    auto *minimize = new WindowControl(
        QColor(0xFF, 0xBD, 0x2E), u"remove"_s, u"تصغير النافذة"_s, [] { _minimize(); }, this);
    minimize->setObjectName(u"windowMinimize"_s);
    m_row->addWidget(close);
    m_row->addWidget(toggle);
    m_row->addWidget(minimize);
    m_row->addSpacing(14);
    auto *divider = new QWidget(this);
    // render finds the divider, the logo and the settings button again by their object names, so a
    // changed name has to be changed there too.
    divider->setObjectName(u"appBarDivider"_s);
    divider->setFixedSize(1, 28);
    m_row->addWidget(divider);
    m_row->addSpacing(14);

    auto *logo = new QLabel(this);
    logo->setObjectName(u"appBarLogo"_s);
    logo->setFixedSize(32, 32);
    logo->setAccessibleName(u"شعار"_s);
    m_row->addWidget(logo);
    m_row->addSpacing(10);
    auto *name = new QLabel(u"Sorvanta"_s, this);
    name->setObjectName(u"productName"_s);
    QFont nf = name->font();
    nf.setPixelSize(17);
    nf.setWeight(QFont::ExtraBold);
    nf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    name->setFont(nf);
    name->setStyleSheet(u"color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8B85FF, stop:1 #6C63FF);"_s);
    m_row->addWidget(name);
    m_row->addSpacing(16);

    m_switch = new ThemeSwitch(this);
    m_switch->setObjectName(u"themeSwitch"_s);
    // The handler only asks for the other theme; the switch itself gets its new state through
    // setDark, called from render.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        if (AppCubit *theme = lookup<AppCubit>(this))
            theme->switchTheme();
    });
    m_row->addWidget(m_switch);

    const bool signedIn = AppGlobals::currentUser.has_value();
    if (signedIn) {
        m_row->addSpacing(12);
        m_chip = new QWidget(this);
        m_chip->setObjectName(u"userChip"_s);
        auto *chipRow = new QHBoxLayout(m_chip);
        chipRow->setContentsMargins(6, 4, 12, 4);
        chipRow->setSpacing(8);
        auto *letter = new QLabel(chipLetter(AppGlobals::currentUser->userName), m_chip);
        letter->setObjectName(u"userChipLetter"_s);
        // Plain text, so a user name holding markup is shown as typed.
        letter->setTextFormat(Qt::PlainText);
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(20, 20);
        QFont lf = letter->font();
        lf.setPixelSize(10);
        lf.setBold(true);
        letter->setFont(lf);
        letter->setStyleSheet(u"background: %1; color: #8B85FF; border-radius: 10px;"_s.arg(
            GlobalColors::css(GlobalColors::withOpacity(GlobalColors::primary, 0.2))));
        // Left without text here: the resizeEvent call at the end of rebuild fills it in to suit
        // the window's width.
        m_chipName = new QLabel(m_chip);
        m_chipName->setObjectName(u"userChipName"_s);
        m_chipName->setTextFormat(Qt::PlainText);
        QFont cf = m_chipName->font();
        cf.setPixelSize(12);
        cf.setWeight(QFont::Medium);
        m_chipName->setFont(cf);
        chipRow->addWidget(letter);
        chipRow->addWidget(m_chipName);
        m_chip->setFixedHeight(30);
        m_row->addWidget(m_chip, 0, Qt::AlignVCenter);
    }
    // Takes up the free width, pushing the page items and the settings button to the left end.
    m_row->addStretch(1);

    if (signedIn) {
        // One item per page of the user's list, each leading to its own page.
        const QList<AppScreen> screens = AppGlobals::currentUser->allowedScreens();
        for (const NavEntry &entry : navTable()) {
            // The index counts in the user's list, as m_index and the page callback do. For a user
            // allowed only transactions and clients, in that order, the cashier gives -1 and is
            // left out, transactions gets 0 and clients 1.
            const int target = int(screens.indexOf(entry.screen));
            if (target < 0)
                continue;
            auto *item = new AppBarNavItem(
                entry.icon, entry.label, target == m_index, [this, target] { m_onPageChange(target); }, this);
            item->setObjectName(u"navItem%1"_s.arg(target));
            m_items.append(item);
            m_row->addWidget(item);
            m_row->addSpacing(4);
        }
        m_row->addSpacing(8);
        auto *gear = new QPushButton(this);
        gear->setObjectName(u"settingsButton"_s);
        gear->setAccessibleName(u"الإعدادات"_s);
        gear->setToolTip(u"الإعدادات"_s);
        gear->setCursor(Qt::PointingHandCursor);
        gear->setFixedSize(32, 32);
        gear->setIconSize(QSize(20, 20));
        gear->setFlat(true);
        gear->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
        connect(gear, &QPushButton::clicked, this, [this] {
            auto *page = new SettingsScreen2(AppNavigator::host(this));
            AppNavigator::push(this, page);
        });
        m_row->addWidget(gear);
    }
    updateGeometry();
    // New children do not resize the bar itself, so the handler is called directly to set the
    // chip's name. It does not look at its event, so null will do.
    resizeEvent(nullptr);
}

void MyAppBar::render()
{
    setStyleSheet(QString());
    if (m_switch)
        m_switch->setDark(GlobalColors::isDark(this));
    if (auto *divider = findChild<QWidget *>(u"appBarDivider"_s))
        divider->setStyleSheet(u"background: %1;"_s.arg(GlobalColors::css(GlobalColors::border(this))));
    if (m_chip) {
        // The selector keeps the chip's border and background off the two labels inside it.
        m_chip->setStyleSheet(
            u"#userChip { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
                GlobalColors::css(GlobalColors::card(this)), GlobalColors::css(GlobalColors::border(this))));
        m_chipName->setStyleSheet(u"color: %1;"_s.arg(GlobalColors::css(GlobalColors::textPrimary(this))));
    }
    if (auto *logo = findChild<QLabel *>(u"appBarLogo"_s))
        logo->setPixmap(Icons::logo(GlobalColors::isDark(this) ? QColor(Qt::white) : GlobalColors::primary,
                                    32, logo->devicePixelRatioF()));
    if (auto *gear = findChild<QPushButton *>(u"settingsButton"_s))
        gear->setIcon(Icons::materialIcon(u"settings"_s, GlobalColors::textSecondary(this), 20));
    // The items pick their colours while painting, so a repaint is enough for them.
    for (AppBarNavItem *item : std::as_const(m_items))
        item->update();
    update();
}

void MyAppBar::setCurrentIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    // An item learns in its constructor whether it is active, and the active one is wider by its
    // dot, so the row is made anew. render has to come after it, since the new widgets have no
    // theme colours yet.
    rebuild();
    render();
}

void MyAppBar::resizeEvent(QResizeEvent *)
{
    // Measures the whole window and not the bar, as chipName's limit is a window width.
    if (m_chipName && AppGlobals::currentUser)
        m_chipName->setText(chipName(AppGlobals::currentUser->userName, window()->width()));
}

void MyAppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), GlobalColors::surface(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), GlobalColors::withOpacity(GlobalColors::primary, 0.2));
}

// Presses on the bar's buttons are taken by the buttons themselves, so a drag starts only beside
// them.
void MyAppBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _drag(this);
}

void MyAppBar::_drag(QWidget *context)
{
    // The handle is null until the window has a native one. startSystemMove leaves the rest of the
    // drag to the platform, so no move or release events are handled here.
    if (QWindow *w = context->window()->windowHandle())
        w->startSystemMove();
}

void MyAppBar::_close()
{
    if (AppPresets::instance)
        AppPresets::instance->close();
}

void MyAppBar::_toggle()
{
    if (!AppPresets::instance)
        return;
    // Asks the window at the moment of the tap instead of keeping a flag, so the button also
    // follows a window that was maximized or restored by other means.
    if (AppPresets::instance->isMaximized())
        _restore();
    else
        _maximize();
}

void MyAppBar::_maximize()
{
    if (AppPresets::instance)
        AppPresets::instance->showMaximized();
}

void MyAppBar::_minimize()
{
    if (AppPresets::instance)
        AppPresets::instance->showMinimized();
}

void MyAppBar::_restore()
{
    if (AppPresets::instance)
        AppPresets::instance->showNormal();
}
