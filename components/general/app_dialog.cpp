#include "components/general/app_dialog.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "components/general/accessibility.h"
#include "components/general/focus_moves.h"
#include "components/general/icons.h"
#include "components/general/scrolling_column.h"
#include "src/app_colors.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The widget that provides the theme holder (the root, which fills the window): the dialog covers
// it, so its colours follow the theme. The window when nothing provides one.
QWidget *overlayParent(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (Providers *p = Providers::of(w); p && p->get(typeid(AppCubit)))
            return w;
    }
    return context->window();
}

} // namespace

AppDialog::AppDialog(QWidget *context, bool dismissible)
    : QWidget(overlayParent(context))
    , m_dismissible(dismissible)
{
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    FocusMoves::keepWithin(this);
    Accessibility::markDialog(this);
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());

    m_card = new QFrame(this);
    m_card->setObjectName(u"dialogCard"_s);
    m_card->setMinimumWidth(380);
    m_card->setMaximumWidth(520);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(16);
    m_title = new QHBoxLayout;
    m_title->setSpacing(10);
    m_content = new QVBoxLayout;
    m_content->setSpacing(10);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(10);
    column->addLayout(m_title);
    column->addLayout(m_content);
    column->addLayout(m_actions);

    // The card sits between stretches in a row of its own, so it is given the height its content
    // needs at the width it gets. Aligned in the column, it was given the height for its greatest
    // width but laid out at its preferred one, narrower: a wrapped text lost its last lines.
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_card);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    GlobalColors::watch(m_card, [this] {
        m_card->setStyleSheet(u"#dialogCard{background:%1;border-radius:20px;}"_s.arg(
            GlobalColors::css(GlobalColors::card(this))));
    });
    hide();
}

namespace {

// The first text of a layout's labels, nested layouts included: a dialog's title in its title row.
QString firstText(const QLayout *layout)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (const auto *label = qobject_cast<const QLabel *>(item->widget());
            label && label->pixmap().isNull() && !label->text().trimmed().isEmpty())
            return label->text();
        if (const QString text = firstText(item->layout()); !text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

void AppDialog::open()
{
    // Named by its title where nothing named it: what a reader says as the focus comes to it.
    if (accessibleName().isEmpty())
        setAccessibleName(firstText(m_title));
    setGeometry(parentWidget()->rect());
    if (QWidget *focused = QApplication::focusWidget(); focused && !isAncestorOf(focused))
        m_opener = focused;
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void AppDialog::describeAs(const QString &title, const QString &text)
{
    setAccessibleName(title);
    setAccessibleDescription(text);
}

void AppDialog::dismiss()
{
    if (m_closed)
        return;
    m_closed = true;
    if (QWidget *focused = QApplication::focusWidget(); focused && (focused == this || isAncestorOf(focused))
        && m_opener && m_opener->isVisible() && m_opener->isEnabled())
        m_opener->setFocus(Qt::PopupFocusReason);
    hide();
    emit closed();
    deleteLater();
}

bool AppDialog::focusNextPrevChild(bool next)
{
    // Tab goes round the dialog's own controls: what lies under its layer takes no key while it is
    // open.
    return FocusMoves::moveOn(this, [this, next] {
        return FocusMoves::tabWithin(this, next) || QWidget::focusNextPrevChild(next);
    });
}

void AppDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void AppDialog::mousePressEvent(QMouseEvent *event)
{
    if (m_dismissible && !m_card->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void AppDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible)
            dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AppDialog::addTitleWithTile(const QString &iconName, const QString &title)
{
    m_titleTile = new QLabel(m_card);
    m_titleTile->setObjectName(u"titleTile"_s);
    m_titleTile->setFixedSize(36, 36);
    m_titleTile->setAlignment(Qt::AlignCenter);
    m_titleTile->setPixmap(Icons::material(iconName, GlobalColors::primaryLight, 20));
    m_titleLabel = new QLabel(title, m_card);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setObjectName(u"dialogTitle"_s);
    m_title->addWidget(m_titleTile);
    m_title->addWidget(m_titleLabel, 1);
}

QVBoxLayout *AppDialog::addScrollingForm(int spacing, const QMargins &margins)
{
    const ScrollingColumn form
        = scrollingColumn(m_card, u"dialogScroll"_s, u"dialogBody"_s, margins, spacing);
    m_formScroll = form.scroll;
    m_formScroll->setWidget(form.body);
    m_content->addWidget(m_formScroll);
    return form.column;
}
