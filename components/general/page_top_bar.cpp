/*
 * Builds a page's header row: a title tile and text, a flexible space, a busy spinner, then
 * actions at the end. Widgets can go in at two places, at the end of the row or just before the
 * flexible space, whose index m_afterTitle tracks. Action buttons are recorded in m_actions so
 * that their style can change later. The optional back button and person block are coloured by
 * applyTheme, which therefore runs again when either is added.
 */
#include "components/general/page_top_bar.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/progress_arc.h"
#include "components/general/user_may.h"
#include "src/app_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PageTopBar::PageTopBar(QWidget *parent, const QString &title, const QString &iconName, Look look)
    : QFrame(parent)
{
    setObjectName(u"topBar"_s);
    setFixedHeight(64);
    if (look.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(look.shadowBlur);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 40));
        setGraphicsEffect(shadow);
    }
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(20, 0, 20, 0);
    m_row->setSpacing(look.spacing);

    m_tile = new QLabel(this);
    m_tile->setFixedSize(36, 36);
    m_tile->setAlignment(Qt::AlignCenter);
    m_tile->setPixmap(Icons::material(iconName, Qt::white, 20));
    m_title = new QLabel(title, this);
    m_title->setObjectName(u"pageTitle"_s);
    // A fixed box around tile and title makes whatever follows start at the same place, however
    // long the title is.
    if (look.titleWidth > 0) {
        auto *box = new QWidget(this);
        box->setFixedWidth(look.titleWidth);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->setSpacing(10);
        m_tile->setParent(box);
        m_title->setParent(box);
        boxRow->addWidget(m_tile);
        boxRow->addWidget(m_title);
        boxRow->addStretch(1);
        m_row->addWidget(box);
    } else {
        m_row->addWidget(m_tile);
        m_row->addWidget(m_title);
    }
    // m_afterTitle is the index of the flexible space added next: 1 with the title box, 2 without.
    // Whatever is inserted before that space must raise it by one, or later insertions land in the
    // wrong place.
    m_afterTitle = m_row->count();
    m_row->addStretch(1);
    m_spinner = new ProgressArc(20, 2, GlobalColors::primaryLight, this);
    m_spinner->setObjectName(u"topSpinner"_s);
    m_spinner->hide();
    m_row->addWidget(m_spinner);

    // Comes after the widgets are made, since applyTheme uses the tile and title without a null
    // test.
    GlobalColors::watch(this, [this] { applyTheme(); });
}

// Makes and records the button but does not put it in the row; the two callers do that in
// different places.
QPushButton *PageTopBar::makeAction(const QString &name, const QString &label, const QString &iconName,
                                    const QColor &accent, Style style)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    button->setFixedHeight(36);
    m_actions.append({button, iconName, accent, style});
    styleAction(m_actions.constLast());
    return button;
}

// Returns null when a permission is named and the user lacks it, so callers must test the result
// before connecting to it. An empty permission skips the check. The button goes after the spinner
// and earlier additions.
QPushButton *PageTopBar::addAction(const QString &name, const QString &label, const QString &iconName,
                                   const QColor &accent, Style style, const QString &permission)
{
    if (!permission.isEmpty() && !userMay(permission))
        return nullptr;
    QPushButton *button = makeAction(name, label, iconName, accent, style);
    m_row->addWidget(button);
    return button;
}

// Checks the permission as addAction does and can return null too, but puts the button before the
// flexible space.
QPushButton *PageTopBar::addActionAfterTitle(const QString &name, const QString &label,
                                             const QString &iconName, const QColor &accent, Style style,
                                             const QString &permission)
{
    if (!permission.isEmpty() && !userMay(permission))
        return nullptr;
    QPushButton *button = makeAction(name, label, iconName, accent, style);
    addAfterTitle(button);
    return button;
}

QAbstractButton *PageTopBar::addBackButton(const QString &name, BackStyle style)
{
    // There is one back button per bar: a later call returns the first and ignores the new name
    // and style.
    if (m_back)
        return m_back;
    m_backStyle = style;
    if (style == boxed) {
        m_back = new QPushButton(this);
    } else {
        auto *tool = new QToolButton(this);
        tool->setAutoRaise(style == bare);
        m_back = tool;
    }
    m_back->setObjectName(name);
    m_back->setAccessibleName(u"رجوع"_s);
    m_back->setToolTip(u"رجوع"_s);
    m_back->setCursor(Qt::PointingHandCursor);
    if (style != bare)
        m_back->setFixedSize(38, 38);
    m_back->setIconSize(style == bare ? QSize(22, 22) : QSize(20, 20));
    m_row->insertWidget(0, m_back);
    // Inserting at 0 pushes the flexible space along by one, for example from 2 to 3.
    ++m_afterTitle;
    // The button's icon is set nowhere else, so without this it would stay blank until the next
    // theme switch.
    applyTheme();
    return m_back;
}

// Puts an avatar and a two-line name block in the place of the title. Call it at most once per
// bar, as each call inserts new widgets.
void PageTopBar::setPerson(const QString &initial, const QString &name, const QString &detail,
                           PersonLook look)
{
    // Hidden rather than deleted, because applyTheme goes on styling both.
    m_tile->hide();
    m_title->hide();
    m_avatar = new QLabel(initial, this);
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setObjectName(u"topAvatar"_s);
    m_avatar->setFixedSize(40, 40);
    m_avatar->setAlignment(Qt::AlignCenter);
    // The radius of 20 is half the 40 pixel side, which makes a circle. These colours do not
    // depend on the theme lookup of this widget, so the sheet is set once here.
    m_avatar->setStyleSheet(
        u"background: %1; color: %2; border-radius: 20px; font-size: %3px; font-weight: 700;"_s.arg(
            css(GlobalColors::withOpacity(GlobalColors::primary, look.avatarTint)),
            css(GlobalColors::primaryLight), QString::number(look.initialPx)));
    m_row->insertWidget(m_afterTitle++, m_avatar);

    auto *names = new QWidget(this);
    auto *column = new QVBoxLayout(names);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_name = new QLabel(name, names);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(u"topName"_s);
    m_detail = new QLabel(detail, names);
    m_detail->setTextFormat(Qt::PlainText);
    column->addStretch(1);
    column->addWidget(m_name);
    column->addWidget(m_detail);
    column->addStretch(1);
    m_row->insertWidget(m_afterTitle++, names);
    applyTheme();
}

// The bar becomes the widget's parent and so owns it. It lands after the spinner and whatever was
// added at the end before it.
void PageTopBar::addAtEnd(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(this);
    m_row->addWidget(widget, 0, alignment);
}

void PageTopBar::addSpacingAtEnd(int px)
{
    m_row->addSpacing(px);
}

void PageTopBar::addAfterTitle(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    widget->setParent(this);
    m_row->insertWidget(m_afterTitle++, widget, stretch, alignment);
    // The flexible space gives up its share, so the widget takes the free room. With m_afterTitle
    // at 2, the widget goes in at 2, the space moves to 3, and the raised index points to it.
    if (stretch > 0)
        m_row->setStretch(m_afterTitle, 0); // the flexible space, right after it
}

void PageTopBar::addSpacingAfterTitle(int px)
{
    // A spacing is an item of the row like a widget, so the index moves on here too.
    m_row->insertSpacing(m_afterTitle++, px);
}

void PageTopBar::setStyle(QPushButton *button, Style style)
{
    // Taken by reference, so that the new style is stored in m_actions. A button that addAction or
    // addActionAfterTitle did not make matches nothing and stays as it is.
    for (Action &a : m_actions) {
        if (a.button != button || a.style == style)
            continue;
        a.style = style;
        styleAction(a);
    }
}

void PageTopBar::setBusy(bool busy)
{
    // A hidden widget takes no room in the layout, so the flexible space shrinks and grows as the
    // spinner comes and goes.
    m_spinner->setVisible(busy);
}

// Lists the buttons in the order they were made, which can differ from their order in the row. The
// back button and widgets passed to addAtEnd or addAfterTitle are not among them.
QList<QPushButton *> PageTopBar::actions() const
{
    QList<QPushButton *> buttons;
    for (const Action &a : m_actions)
        buttons.append(a.button);
    return buttons;
}

// Filled buttons are white on the accent, darker on hover. Others have the accent as ink on a 10%
// tint of it, 18% on hover. The colours come from the accent alone, so applyTheme leaves the
// actions out.
void PageTopBar::styleAction(const Action &a)
{
    const bool isFilled = a.style == filled;
    const QColor ink = isFilled ? QColor(Qt::white) : a.accent;
    a.button->setIcon(Icons::materialIcon(a.icon, ink, 16));
    a.button->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
        u" padding: 0 14px; font-size: 12px; font-weight: 600; }"
        u"QPushButton:hover { background: %3; }"_s.arg(
            css(isFilled ? a.accent : GlobalColors::withOpacity(a.accent, 0.10)), css(ink),
            css(isFilled ? a.accent.darker(110) : GlobalColors::withOpacity(a.accent, 0.18))));
}

void PageTopBar::applyTheme()
{
    setStyleSheet(GlobalColors::topBarSheet(this));
    m_tile->setStyleSheet(GlobalColors::titleTileSheet());
    m_title->setStyleSheet(
        u"color: %1; font-size: 20px; font-weight: 700;"_s.arg(css(GlobalColors::textPrimary(this))));
    const QColor text = GlobalColors::textPrimary(this);
    // Null until addBackButton has been called. A bare button gets its icon here but no stylesheet
    // of its own.
    if (m_back) {
        m_back->setIcon(Icons::materialIcon(u"arrow_forward"_s, text, m_backStyle == bare ? 22 : 20));
        if (m_backStyle == boxed)
            m_back->setStyleSheet(
                u"QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; }"
                u"QPushButton:hover { border-color: %3; }"_s.arg(css(GlobalColors::card(this)),
                                                                 css(GlobalColors::border(this)),
                                                                 css(GlobalColors::primary)));
        else if (m_backStyle == outlined)
            m_back->setStyleSheet(
                u"QToolButton { background: transparent; border: 1px solid %1; border-radius: 10px; }"
                u"QToolButton:hover { background: %2; }"_s.arg(css(GlobalColors::border(this)),
                                                               css(GlobalColors::card(this))));
    }
    // setPerson makes m_name and m_detail together, so one test covers both.
    if (m_name) {
        m_name->setStyleSheet(u"color: %1; font-size: 16px; font-weight: 700;"_s.arg(css(text)));
        m_detail->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(css(GlobalColors::textSecondary(this))));
    }
}
