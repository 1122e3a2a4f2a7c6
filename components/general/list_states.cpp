/*
 * Stacks three pages over one list area and switches between them by index. showFor picks the
 * page, while m_look keeps the values of the empty one. setEmpty replaces those values and
 * applyTheme turns them into texts' colours and the icon, again on a theme switch.
 */
#include "components/general/list_states.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/progress_arc.h"
#include "src/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ListStates::ListStates(QWidget *parent, QWidget *content, Empty empty, const QString &emptyName)
    : QStackedWidget(parent)
    , m_look(std::move(empty))
{
    content->setParent(this);
    // The order of the addWidget calls must match enum Page (list 0, spinner 1, empty 2), because
    // showFor and page() convert between index and enum.
    addWidget(content);

    auto *spinnerPage = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new ProgressArc(36, 3, GlobalColors::primary, spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    addWidget(spinnerPage);

    m_empty = new QWidget(this);
    m_empty->setObjectName(emptyName);
    auto *column = new QVBoxLayout(m_empty);
    column->addStretch(1);
    m_icon = new QLabel(m_empty);
    m_icon->setObjectName(u"emptyIcon"_s);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_title = new QLabel(m_look.title, m_empty);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_hint = new QLabel(m_look.hint, m_empty);
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);
    // With 1 the texts are centred; with 2 the room below is twice the room above, so they sit
    // higher.
    column->addStretch(m_look.stretchBelow);
    addWidget(m_empty);

    GlobalColors::watch(this, [this] { applyTheme(); });
}

// stretchBelow is neither compared nor taken over: the column's stretch is laid out once, in the
// constructor.
void ListStates::setEmpty(const Empty &empty)
{
    if (empty.icon == m_look.icon && empty.iconPx == m_look.iconPx && empty.title == m_look.title
        && empty.hint == m_look.hint && empty.badgePx == m_look.badgePx)
        return;
    m_look.icon = empty.icon;
    m_look.iconPx = empty.iconPx;
    m_look.badgePx = empty.badgePx;
    m_look.title = empty.title;
    m_look.hint = empty.hint;
    m_title->setText(m_look.title);
    m_hint->setText(m_look.hint);
    applyTheme();
}

void ListStates::showFor(qsizetype rows, bool loading)
{
    // Rows win over loading: 5 rows being reloaded stay visible, while 0 rows give the spinner
    // and, once loading ends, the empty page.
    setCurrentIndex(rows > 0 ? list : loading ? spinner : empty);
}

void ListStates::showIcon(QLabel *label, const QString &icon, int iconPx, int badgePx)
{
    if (badgePx <= 0) {
        // The badge branch fixes both size limits, so a label that had a badge needs both released
        // and its round background cleared.
        label->setMinimumSize(0, 0);
        label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        label->setStyleSheet(QString());
        label->setPixmap(Icons::material(
            icon, GlobalColors::withOpacity(GlobalColors::textSecondary(label), 0.45), iconPx));
        return;
    }
    label->setFixedSize(badgePx, badgePx);
    // Half the side as radius turns the square into a circle: 72 gives 36.
    label->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.12)), QString::number(badgePx / 2)));
    label->setPixmap(Icons::material(icon, GlobalColors::primary, iconPx));
}

void ListStates::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    showIcon(m_icon, m_look.icon, m_look.iconPx, m_look.badgePx);
    m_title->setStyleSheet(
        u"color: %1; font-size: 18px; font-weight: 600;"_s.arg(css(GlobalColors::textPrimary(this))));
    m_hint->setStyleSheet(u"color: %1; font-size: 13px;"_s.arg(css(secondary)));
}
