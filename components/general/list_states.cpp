#include "components/general/list_states.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/progress_arc.h"
#include "src/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ListStates::ListStates(QWidget *parent, QWidget *content, Empty empty, const QString &emptyName)
    : QStackedWidget(parent), m_look(std::move(empty))
{
    content->setParent(this);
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
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_title = new QLabel(m_look.title, m_empty);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_hint = new QLabel(m_look.hint, m_empty);
    m_hint->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hint);
    column->addStretch(m_look.stretchBelow);
    addWidget(m_empty);

    GlobalColors::watch(this, [this] { applyTheme(); });
}

void ListStates::setEmpty(const Empty &empty)
{
    if (empty.icon == m_look.icon && empty.iconPx == m_look.iconPx && empty.title == m_look.title
        && empty.hint == m_look.hint)
        return;
    m_look.icon = empty.icon;
    m_look.iconPx = empty.iconPx;
    m_look.title = empty.title;
    m_look.hint = empty.hint;
    m_title->setText(m_look.title);
    m_hint->setText(m_look.hint);
    applyTheme();
}

void ListStates::showFor(qsizetype rows, bool loading)
{
    setCurrentIndex(rows > 0 ? list : loading ? spinner : empty);
}

void ListStates::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(this);
    m_icon->setPixmap(Icons::material(m_look.icon, GlobalColors::withOpacity(secondary, 0.45), m_look.iconPx));
    m_title->setStyleSheet(u"color: %1; font-size: 18px; font-weight: 600;"_s.arg(
        css(GlobalColors::textPrimary(this))));
    m_hint->setStyleSheet(u"color: %1; font-size: 13px;"_s.arg(css(secondary)));
}
