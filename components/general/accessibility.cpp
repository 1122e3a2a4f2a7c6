#include "components/general/accessibility.h"

#include "components/general/accessibility_views.h"
#include "components/general/focus_moves.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Accessibility {
namespace {

constexpr char roleProperty[] = "posAccessibleRole";
constexpr char rowsProperty[] = "posAccessibleRows";
constexpr char presserProperty[] = "posAccessiblePresser";
constexpr char oneProperty[] = "posAccessibleOne";

QWindow *windowOf(const QWidget *w)
{
    const QWidget *top = w ? w->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

// ---- Rows a delegate paints --------------------------------------------------------------------

class RowItem;
class ButtonItem;

// Lives on the view: how its rows read, and the interfaces made for them so far.
class PaintedRows : public ViewItems
{
public:
    PaintedRows(QAbstractItemView *view, RowDescriber describe)
        : ViewItems(view)
        , m_describe(std::move(describe))
    { }

    PaintedRow describe(int row)
    {
        if (row < 0 || row >= rowCount() || !m_describe)
            return {};
        return m_describe(index(row));
    }
    // The row's area on the viewport: every column of it.
    QRect rowRect(int row) const
    {
        const QAbstractItemView *v = view();
        const QAbstractItemModel *model = v ? v->model() : nullptr;
        if (!model)
            return {};
        QRect r = v->visualRect(index(row));
        const int columns = model->columnCount(v->rootIndex());
        if (columns > 1)
            r = r.united(v->visualRect(model->index(row, columns - 1, v->rootIndex())));
        return r;
    }
    QRect toScreen(const QRect &viewportRect) const
    {
        if (!view() || viewportRect.isNull())
            return {};
        return QRect(view()->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
    }
    bool shows(const QRect &viewportRect) const
    {
        return view() && viewportRect.intersects(view()->viewport()->rect());
    }
    // The row the view's keyboard is on, while the view has the focus; -1 otherwise.
    int focusedRow() const
    {
        const QAbstractItemView *v = view();
        if (!v || !v->hasFocus())
            return -1;
        const QModelIndex current = v->currentIndex();
        return current.isValid() && current.model() == v->model() ? current.row() : -1;
    }
    bool isSelectedRow(int row) const
    {
        const QItemSelectionModel *selection = view() ? view()->selectionModel() : nullptr;
        return selection && selection->isRowSelected(row, view()->rootIndex());
    }

    QAccessibleInterface *row(int row);
    QAccessibleInterface *button(int row, int index);

private:
    RowDescriber m_describe;
};

// Held by the view as a guarded pointer: the view is still asked for while it deletes its children.
PaintedRows *rowsOf(const QObject *view)
{
    return view ? dynamic_cast<PaintedRows *>(view->property(rowsProperty).value<QPointer<QObject>>().data())
                : nullptr;
}

// The first child of parent whose rect holds the point, with onScreen the first not offscreen.
QAccessibleInterface *childHolding(const QAccessibleInterface *parent, int x, int y, bool onScreen)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface *c = parent->child(i);
            c && !(onScreen && c->state().offscreen) && c->rect().contains(x, y))
            return c;
    return nullptr;
}

// Shared by a row and its buttons: no object of their own, a place on the view's viewport.
class PaintedItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedItem(PaintedRows *rows, int row)
        : m_rows(rows)
        , m_row(row)
        , m_generation(rows->generation())
    { }

    // Valid while its view lives and its row is still the one it was made for.
    bool isValid() const override
    {
        if (!current())
            return false;
        const int rows = m_rows->rowCount();
        return current() && m_row < rows;
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_rows ? windowOf(m_rows->view()) : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    QRect rect() const override { return current() ? m_rows->toScreen(area()) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!current() || !m_rows->shows(area()))
            s.offscreen = true;
        return s;
    }

protected:
    virtual QRect area() const { return m_rows ? m_rows->rowRect(m_row) : QRect(); }
    PaintedRow describe() const { return current() ? m_rows->describe(m_row) : PaintedRow(); }
    bool current() const { return m_rows && m_rows->view() && m_rows->generation() == m_generation; }

    QPointer<PaintedRows> m_rows;
    int m_row;
    int m_generation;
};

class ButtonItem : public PaintedItem
{
public:
    ButtonItem(PaintedRows *rows, int row, int index)
        : PaintedItem(rows, row)
        , m_index(index)
    { }

    bool isValid() const override { return PaintedItem::isValid() && m_index < describe().buttons.size(); }
    QAccessibleInterface *parent() const override { return current() ? m_rows->row(m_row) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? button().name : QString();
    }
    QAccessible::Role role() const override
    {
        return button().checked ? QAccessible::CheckBox : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedItem::state();
        if (const std::optional<bool> checked = button().checked) {
            s.checkable = true;
            s.checked = *checked;
        }
        return s;
    }
    QStringList actionNames() const override
    {
        return button().checked ? QStringList {toggleAction(), pressAction()} : QStringList {pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction() && action != toggleAction())
            return;
        // The press may replace the rows, and with them this interface.
        if (const auto press = button().press)
            press();
    }

protected:
    QRect area() const override
    {
        const QRect r = button().rect;
        return r.isNull() ? PaintedItem::area() : r;
    }

private:
    PaintedButton button() const { return describe().buttons.value(m_index); }
    int m_index;
};

class RowItem : public PaintedItem
{
public:
    using PaintedItem::PaintedItem;

    QAccessibleInterface *parent() const override
    {
        return m_rows ? QAccessible::queryAccessibleInterface(m_rows->view()) : nullptr;
    }
    int childCount() const override { return int(describe().buttons.size()); }
    QAccessibleInterface *child(int index) const override
    {
        return m_rows && index >= 0 && index < childCount() ? m_rows->button(m_row, index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override { return indexAmong(this, child); }
    QAccessibleInterface *childAt(int x, int y) const override { return childHolding(this, x, y, false); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? describe().name : QString();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // The row the keyboard is on is the focused one: Enter acts on it.
    QAccessible::State state() const override
    {
        QAccessible::State s = PaintedItem::state();
        if (!current())
            return s;
        const QAbstractItemView *view = m_rows->view();
        s.focusable = view->focusPolicy() != Qt::NoFocus;
        s.focused = m_rows->focusedRow() == m_row;
        s.selectable = view->selectionMode() != QAbstractItemView::NoSelection;
        s.selected = m_rows->isSelectedRow(m_row);
        return s;
    }
    QStringList actionNames() const override
    {
        return describe().activate ? QStringList {pressAction()} : QStringList();
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction())
            return;
        if (const auto activate = describe().activate)
            activate();
    }
};

// A row's interface stands under the row's key, its buttons' under the key and their place + 1.
QAccessibleInterface *PaintedRows::row(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return item(qint64(row) << 20, [this, row] { return new RowItem(this, row); });
}

QAccessibleInterface *PaintedRows::button(int row, int index)
{
    return item((qint64(row) << 20) | (index + 1),
                [this, row, index] { return new ButtonItem(this, row, index); });
}

// The view itself: a list of its rows.
class RowsView : public QAccessibleWidget, public ViewChildren
{
public:
    RowsView(QAbstractItemView *view, PaintedRows *rows)
        : QAccessibleWidget(view, QAccessible::List)
        , m_rows(rows)
    { }

    int childCount() const override { return m_rows ? m_rows->rowCount() : 0; }
    QAccessibleInterface *child(int index) const override { return m_rows ? m_rows->row(index) : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override { return indexAmong(this, child); }
    QAccessibleInterface *childAt(int x, int y) const override { return childHolding(this, x, y, true); }
    // With the focus on the view, the row the keyboard is on.
    QAccessibleInterface *focusChild() const override
    {
        if (const int row = m_rows ? m_rows->focusedRow() : -1; row >= 0)
            if (QAccessibleInterface *item = m_rows->row(row))
                return item;
        return QAccessibleWidget::focusChild();
    }
    // Focused while the view has the focus and no row: the bridge tells one focused element, and
    // clears only that one.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const int row = m_rows ? m_rows->focusedRow() : -1; row >= 0 && m_rows->row(row))
            s.focused = false;
        return s;
    }
    int childAtCell(int row, int) const override { return row < childCount() ? row : -1; }

private:
    QPointer<PaintedRows> m_rows;
};

// ---- Boxes, alerts and field icons -------------------------------------------------------------

// The press of a box made pressable, and its keys.
class Presser : public QObject
{
public:
    Presser(QWidget *box, std::function<void()> press)
        : QObject(box)
        , m_press(std::move(press))
    {
        box->installEventFilter(this);
        box->setProperty(presserProperty, QVariant::fromValue(QPointer<QObject>(this)));
    }
    // The box's own, found by the property makePressable sets (a child of another kind is no press).
    static Presser *of(const QWidget *box)
    {
        return box ? dynamic_cast<Presser *>(box->property(presserProperty).value<QPointer<QObject>>().data())
                   : nullptr;
    }
    void setPress(std::function<void()> press) { m_press = std::move(press); }
    void press() const
    {
        if (m_press)
            m_press();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return false;
        // A box that takes no tap for now lets the keys go on.
        if (static_cast<QWidget *>(watched)->property(roleProperty).toInt() != int(QAccessible::Button))
            return false;
        press();
        return true;
    }

private:
    std::function<void()> m_press;
};

class PressableBox : public QAccessibleWidget
{
public:
    explicit PressableBox(QWidget *box)
        : QAccessibleWidget(box, QAccessible::Button)
    { }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString &action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (Presser *presser = Presser::of(widget()))
            presser->press();
    }
};

// A caption and its value, read as one: static text named by its labels, with no children.
class CaptionedLine : public QAccessibleWidget
{
public:
    explicit CaptionedLine(QWidget *line)
        : QAccessibleWidget(line, QAccessible::StaticText)
    { }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QStringList parts;
        for (const QLabel *label : widget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->isVisibleTo(widget()) && !label->text().trimmed().isEmpty())
                parts << label->text();
        return parts.join(u": "_s);
    }
};

// A QLineEdit's icon button: the clear button, an action of the field, or its decorative icon.
class FieldIcon : public QAccessibleWidget
{
public:
    explicit FieldIcon(QWidget *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const auto *button = qobject_cast<const QToolButton *>(widget());
        if (const QAction *action = button ? button->defaultAction() : nullptr) {
            if (action->objectName() == "_q_qlineeditclearaction"_L1)
                return u"مسح النص"_s;
            if (!action->text().isEmpty())
                return action->text();
            if (!action->toolTip().isEmpty())
                return action->toolTip();
        }
        if (const auto *field = qobject_cast<const QLineEdit *>(widget()->parentWidget()))
            return !field->accessibleName().isEmpty() ? field->accessibleName() : field->placeholderText();
        return {};
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (auto *button = qobject_cast<QToolButton *>(widget()); button && action == pressAction())
            button->click();
    }
};

// A message that shows by itself: a notification, which a screen reader speaks as it becomes
// showing. A label is named by its text.
class Notice : public QAccessibleWidget
{
public:
    explicit Notice(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

// A widget whose focus proxy takes its focus (a scroll area's viewport): Qt's says it has the
// focus while the proxy has it, and no event ever tells that it lost it.
class ProxiedWidget : public QAccessibleWidget
{
public:
    explicit ProxiedWidget(QWidget *widget)
        : QAccessibleWidget(widget)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = QApplication::focusWidget() == widget();
        return s;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (PaintedRows *rows = rowsOf(widget))
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            return new RowsView(view, rows);
    if (widget->property(oneProperty).toBool())
        return new CaptionedLine(widget);
    const QVariant role = widget->property(roleProperty);
    if (role.isValid()) {
        if (role.toInt() == QAccessible::Button)
            return new PressableBox(widget);
        if (role.toInt() == QAccessible::Notification)
            return new Notice(widget);
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    }
    if (className == "QLineEditIconButton"_L1)
        return new FieldIcon(widget);
    if (className == "QWidget"_L1 && widget->focusProxy())
        return new ProxiedWidget(widget);
    // A plain frame (a card, a panel) is a group of what it holds. Qt's own gives it the role that
    // the bridge sends as a frame, which a screen reader takes for a window of its own, inactive,
    // and then says nothing of the focus inside it.
    if (className == "QFrame"_L1)
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return boundedInterface(widget);
}

// Drops an interface Qt made before the widget was given its own, so the next look-up makes ours.
void renew(QWidget *widget)
{
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<RowsView *>(made) && !dynamic_cast<PressableBox *>(made)
        && !dynamic_cast<CaptionedLine *>(made) && !dynamic_cast<Notice *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// ---- Events --------------------------------------------------------------------------------------

QAccessible::UpdateHandler nextHandler = nullptr;

// A focus or selection event of an item view names its child as Qt's view counts them; the
// interface that the bridge resolves it through is ours, which counts otherwise.
void renumber(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
        break;
    default:
        return;
    }
    auto *view = qobject_cast<QAbstractItemView *>(event->object());
    if (!view || event->child() < 0)
        return;
    const auto *ours = dynamic_cast<ViewChildren *>(QAccessible::queryAccessibleInterface(view));
    if (!ours)
        return;
    int row = -1;
    int column = -1;
    event->setChild(qtEventCell(view, event->child(), &row, &column) ? ours->childAtCell(row, column) : -1);
}

QAccessible::UpdateHandler bridgeForTesting = nullptr;

void passOn(QAccessibleEvent *event)
{
    if (bridgeForTesting) {
        bridgeForTesting(event);
        return;
    }
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // On to the platform's bridge, as Qt sends an event where no handler is installed; a handler
    // installed over this one (a test's reader) stays.
    const QAccessible::UpdateHandler over = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(over);
}

QWidget *widgetOf(const QAccessibleEvent *event)
{
    QObject *object = event->object();
    return object && object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
}

// A label of a line read as one is no element of its own: its text showing, going or changing is
// a change of the line's name.
QWidget *lineOf(const QWidget *label)
{
    QWidget *line = label && !label->isWindow() ? label->parentWidget() : nullptr;
    return line && line->property(oneProperty).toBool() ? line : nullptr;
}

bool isNotice(const QWidget *widget)
{
    return widget && widget->property(roleProperty).toInt() == QAccessible::Notification;
}

// A notice is spoken each time it becomes showing, so it is told once a turn of the event loop, at
// the turn's end, after the changes of its text: Qt tells of it as its window or dialog shows, and
// the code that shows a message tells of it again.
struct NoticeTold
{
    QPointer<QWidget> widget;
    bool again = false; // shown afresh while showing: told gone first
};
QList<NoticeTold> noticesToTell;

void tellNotices()
{
    for (const NoticeTold &told : std::exchange(noticesToTell, {})) {
        QWidget *widget = told.widget;
        if (!widget || !widget->isVisible())
            continue;
        if (told.again) {
            QAccessibleEvent hidden(widget, QAccessible::ObjectHide);
            passOn(&hidden);
        }
        QAccessibleEvent shown(widget, QAccessible::ObjectShow);
        passOn(&shown);
    }
}

void tellNotice(QWidget *widget, bool again)
{
    if (noticesToTell.isEmpty())
        QMetaObject::invokeMethod(qApp, &tellNotices, Qt::QueuedConnection);
    for (NoticeTold &told : noticesToTell)
        if (told.widget == widget) {
            // Qt's own show within the turn is the showing.
            told.again = told.again && again;
            return;
        }
    noticesToTell.append({widget, again});
}

// The name and description last told of each element: a widget given again the text it has
// (setAccessibleName tells every call) tells a reader nothing.
QHash<QAccessible::Id, QString> toldNames;
QHash<QAccessible::Id, QString> toldDescriptions;

bool tellsNothing(QAccessibleEvent *event)
{
    const bool named = event->type() == QAccessible::NameChanged;
    if (!named && event->type() != QAccessible::DescriptionChanged)
        return false;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return false;
    QHash<QAccessible::Id, QString> &told = named ? toldNames : toldDescriptions;
    if (told.size() > 4096)
        told.removeIf([](const auto &entry) { return !QAccessible::accessibleInterface(entry.key()); });
    const QString now = iface->text(named ? QAccessible::Name : QAccessible::Description);
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    if (const auto it = told.constFind(id); it != told.cend() && *it == now)
        return true;
    told.insert(id, now);
    return false;
}

// A password's characters reach no reader: Qt's text events of a field carry those typed and
// deleted, which a reader speaks. They are told as the field shows them, a mark each.
bool toldMasked(QAccessibleEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal)
        return false;
    const auto mask = [field](const QString &text) {
        return field->echoMode() == QLineEdit::NoEcho ? QString() : QString(text.size(), u'*');
    };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *typed = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent masked(field, typed->changePosition(), mask(typed->textInserted()));
        passOn(&masked);
        return true;
    }
    case QAccessible::TextRemoved: {
        const auto *deleted = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent masked(field, deleted->changePosition(), mask(deleted->textRemoved()));
        passOn(&masked);
        return true;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent masked(field, updated->changePosition(), mask(updated->textRemoved()),
                                          mask(updated->textInserted()));
        passOn(&masked);
        return true;
    }
    default:
        return false;
    }
}

void onUpdate(QAccessibleEvent *event)
{
    // Qt tells of the focus it gives a control after the control has had it; one whose focus was
    // taken back as it came (FocusMoves, at a window's activation) is not heard.
    if (event->type() == QAccessible::Focus && FocusMoves::focusTakenBack(event->object()))
        return;
    if (QAccessible::isActive())
        renumber(event);
    if (toldMasked(event))
        return;
    if (event->type() == QAccessible::ObjectShow && isNotice(widgetOf(event))) {
        tellNotice(widgetOf(event), false);
        return;
    }
    // Every other change is told as Qt tells it, hidden widgets' too: a reader that keeps what it
    // read holds what shows once it shows.
    switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
        if (QWidget *line = lineOf(widgetOf(event))) {
            QAccessibleEvent named(line, QAccessible::NameChanged);
            if (!tellsNothing(&named))
                passOn(&named);
            return;
        }
        break;
    default:
        break;
    }
    if (!tellsNothing(event))
        passOn(event);
}

} // namespace

void install()
{
    // After QApplication's own factory, which would otherwise answer for QFrame and the views first
    // (the last factory installed is asked first).
    static bool installed = false;
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    installed = true;
    QAccessible::installFactory(factory);
    nextHandler = QAccessible::installUpdateHandler(onUpdate);
}

void setBridgeForTesting(QAccessible::UpdateHandler bridge)
{
    bridgeForTesting = bridge;
}

QString rowText(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    if (!model)
        return {};
    QStringList texts;
    for (int column = 0; column < model->columnCount(index.parent()); ++column) {
        const QModelIndex cell = index.siblingAtColumn(column);
        QString text = cell.data(Qt::AccessibleTextRole).toString();
        if (text.isEmpty())
            text = cell.data(Qt::DisplayRole).toString();
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    return texts.join(u"، "_s);
}

void exposeRows(QAbstractItemView *view, RowDescriber describe)
{
    if (!view)
        return;
    install();
    auto *rows = new PaintedRows(view, std::move(describe));
    view->setProperty(rowsProperty, QVariant::fromValue(QPointer<QObject>(rows)));
    renew(view);
}

void enterChooses(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
{
    class EnterFilter : public QObject
    {
    public:
        EnterFilter(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose)
            : QObject(view)
            , m_view(view)
            , m_choose(std::move(choose))
        {
            view->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid() && m_choose)
                m_choose(current);
            return true;
        }

    private:
        QAbstractItemView *m_view;
        std::function<void(const QModelIndex &)> m_choose;
    };
    if (view)
        new EnterFilter(view, std::move(choose));
}

void makePressable(QWidget *box, const QString &name, std::function<void()> press)
{
    if (!box)
        return;
    install();
    box->setFocusPolicy(Qt::StrongFocus);
    box->setAccessibleName(name);
    box->setProperty(roleProperty, int(QAccessible::Button));
    if (Presser *presser = Presser::of(box))
        presser->setPress(std::move(press));
    else
        new Presser(box, std::move(press));
    renew(box);
}

void setPressable(QWidget *box, bool pressable)
{
    if (!box || !Presser::of(box)
        || (box->property(roleProperty).toInt() == int(QAccessible::Button)) == pressable)
        return;
    box->setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    if (pressable)
        box->setProperty(roleProperty, int(QAccessible::Button));
    else
        box->setProperty(roleProperty, QVariant());
    // The interface of the other kind goes; the next look-up makes the one that fits.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(box))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void markImage(QLabel *label, int px)
{
    QPixmap blank(px, px);
    blank.fill(Qt::transparent);
    label->setPixmap(blank);
}

void readAsOne(QWidget *line)
{
    if (!line)
        return;
    install();
    line->setProperty(oneProperty, true);
    renew(line);
}

void keepInTabOrder(QWidget *container)
{
    if (!container)
        return;
    QWidget *anchor = container->previousInFocusChain();
    while (anchor != container && (anchor->focusPolicy() == Qt::NoFocus || container->isAncestorOf(anchor)))
        anchor = anchor->previousInFocusChain();
    if (anchor == container)
        return;
    QWidget *previous = anchor;
    for (QWidget *w : container->findChildren<QWidget *>()) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

namespace {

// Gives the widget its own interface with this role.
void markRole(QWidget *widget, QAccessible::Role role)
{
    if (!widget)
        return;
    install();
    widget->setProperty(roleProperty, int(role));
    renew(widget);
}

} // namespace

void markNotice(QWidget *widget)
{
    markRole(widget, QAccessible::Notification);
}

void markDialog(QWidget *widget)
{
    markRole(widget, QAccessible::Dialog);
}

void setPlaceholderText(QLineEdit *edit, const QString &text)
{
    if (!edit || edit->placeholderText() == text)
        return;
    edit->setPlaceholderText(text);
    if (edit->accessibleDescription().isEmpty() && edit->toolTip().isEmpty()) {
        QAccessibleEvent described(edit, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void showNotice(QWidget *widget)
{
    if (!widget)
        return;
    if (!widget->isVisible()) {
        // Qt tells that it shows.
        widget->show();
        return;
    }
    if (QAccessible::isActive())
        tellNotice(widget, true);
}

} // namespace Accessibility
