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

using namespace Qt::Literals::StringLiterals;

PageTopBar::PageTopBar(QWidget *parent, const QString &title, const QString &iconName, Look look)
    : QFrame(parent)
{
    setObjectName(u"topBar"_s);
    setFixedHeight(64);
    if (look.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(14);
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
    m_afterTitle = m_row->count();
    m_row->addStretch(1);
    m_spinner = new ProgressArc(20, 2, GlobalColors::primaryLight, this);
    m_spinner->setObjectName(u"topSpinner"_s);
    m_spinner->hide();
    m_row->addWidget(m_spinner);

    GlobalColors::watch(this, [this] { applyTheme(); });
}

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

QPushButton *PageTopBar::addAction(const QString &name, const QString &label, const QString &iconName,
                                   const QColor &accent, Style style, const QString &permission)
{
    if (!permission.isEmpty() && !userMay(permission))
        return nullptr;
    QPushButton *button = makeAction(name, label, iconName, accent, style);
    m_row->addWidget(button);
    return button;
}

QPushButton *PageTopBar::addActionAfterTitle(const QString &name, const QString &label, const QString &iconName,
                                             const QColor &accent, Style style, const QString &permission)
{
    if (!permission.isEmpty() && !userMay(permission))
        return nullptr;
    QPushButton *button = makeAction(name, label, iconName, accent, style);
    addAfterTitle(button);
    return button;
}

QPushButton *PageTopBar::addBackButton(const QString &name)
{
    if (m_back)
        return m_back;
    m_back = new QPushButton(this);
    m_back->setObjectName(name);
    m_back->setAccessibleName(u"رجوع"_s);
    m_back->setToolTip(u"رجوع"_s);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(38, 38);
    m_back->setIconSize(QSize(20, 20));
    m_row->insertWidget(0, m_back);
    ++m_afterTitle;
    applyTheme();
    return m_back;
}

void PageTopBar::addAtEnd(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void PageTopBar::addSpacingAtEnd(int px)
{
    m_row->addSpacing(px);
}

void PageTopBar::addAfterTitle(QWidget *widget, int stretch)
{
    widget->setParent(this);
    m_row->insertWidget(m_afterTitle++, widget, stretch);
    if (stretch > 0)
        m_row->setStretch(m_afterTitle, 0); // the flexible space, right after it
}

void PageTopBar::addSpacingAfterTitle(int px)
{
    m_row->insertSpacing(m_afterTitle++, px);
}

void PageTopBar::setStyle(QPushButton *button, Style style)
{
    for (Action &a : m_actions) {
        if (a.button != button || a.style == style)
            continue;
        a.style = style;
        styleAction(a);
    }
}

void PageTopBar::setBusy(bool busy)
{
    m_spinner->setVisible(busy);
}

QList<QPushButton *> PageTopBar::actions() const
{
    QList<QPushButton *> buttons;
    for (const Action &a : m_actions)
        buttons.append(a.button);
    return buttons;
}

void PageTopBar::styleAction(const Action &a)
{
    const bool isFilled = a.style == filled;
    const QColor ink = isFilled ? QColor(Qt::white) : a.accent;
    a.button->setIcon(Icons::materialIcon(a.icon, ink, 16));
    a.button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 9px;"
                            u" padding: 0 14px; font-size: 12px; font-weight: 600; }"
                            u"QPushButton:hover { background: %3; }"_s.arg(
                                css(isFilled ? a.accent : GlobalColors::withOpacity(a.accent, 0.10)), css(ink),
                                css(isFilled ? a.accent.darker(110) : GlobalColors::withOpacity(a.accent, 0.18))));
}

void PageTopBar::applyTheme()
{
    setStyleSheet(GlobalColors::topBarSheet(this));
    m_tile->setStyleSheet(GlobalColors::titleTileSheet());
    m_title->setStyleSheet(u"color: %1; font-size: 20px; font-weight: 700;"_s.arg(
        css(GlobalColors::textPrimary(this))));
    if (m_back) {
        m_back->setIcon(Icons::materialIcon(u"arrow_forward"_s, GlobalColors::textPrimary(this), 20));
        m_back->setStyleSheet(u"QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; }"
                              u"QPushButton:hover { border-color: %3; }"_s.arg(
                                  css(GlobalColors::card(this)), css(GlobalColors::border(this)),
                                  css(GlobalColors::primary)));
    }
}
