#pragma once

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class QAccessibleEvent;
class QLabel;
class QLineEdit;
class QWidget;

// What a screen reader and the keyboard need beyond Qt's own widgets, in one place for every page.
//
// Views whose rows a delegate paints: exposeRows lists each row of the view in the accessibility
// tree as an item named by describe(), with the buttons the delegate paints on it as children,
// each a button that can be found by name and pressed. Pressing runs the same action as a click.
// The row the view's keyboard is on is the focused item while the view has the focus. The items
// leave the accessibility cache when their rows change, their model goes or their view goes.
//
// Boxes that take a tap (a frame with a mouse handler): makePressable gives them the focus, Enter
// and Space, a name and the button role.
//
// A detail panel's line of a caption and its value: readAsOne makes it one element, read as
// "caption: value".
//
// Message bars, toasts and the errors a form shows: markNotice gives them the notification role,
// which a screen reader speaks as it becomes showing; showNotice shows a new message.
//
// A QLineEdit's icon buttons (its leading icon, its clear button) are named automatically: the
// clear button "مسح النص", an action's own text or tooltip where it has one, else the field's name.
namespace Accessibility {

struct PaintedButton
{
    PaintedButton() = default;
    PaintedButton(QString name, std::function<void()> press, QRect rect = {},
                  std::optional<bool> checked = {})
        : name(std::move(name))
        , press(std::move(press))
        , rect(rect)
        , checked(checked)
    { }

    QString name; // what pressing it does, in Arabic ("حذف", "صرف مرتب")
    std::function<void()> press;
    QRect rect; // where it is painted, in the viewport's coordinates (may be empty)
    std::optional<bool> checked; // set for a check box: whether it is ticked
};

struct PaintedRow
{
    QString name; // what the row says, its main texts joined
    std::function<void()> activate; // a tap on the row itself; none when a tap does nothing
    QList<PaintedButton> buttons; // in reading order, right to left
};

using RowDescriber = std::function<PaintedRow(const QModelIndex &index)>;

// The texts of index's row, column by column (Qt::AccessibleTextRole, else Qt::DisplayRole), the
// empty ones left out, joined by "، ": a row name for a table whose cells say enough.
QString rowText(const QModelIndex &index);

// Rows are the model's rows (column 0); describe is called each time the tree is read and again at
// each press, so names and buttons follow the model. Replaces Qt's own interface of the view. A
// press may replace the rows, and with them the interfaces of the old ones.
void exposeRows(QAbstractItemView *view, RowDescriber describe);

// Enter or Return on the view's current item runs choose on it (and goes no further, so a dialog's
// default button is not pressed).
void enterChooses(QAbstractItemView *view, std::function<void(const QModelIndex &)> choose);

// A box that a tap presses: it takes the focus with Tab, Enter and Space press it, and it is a
// button named name in the accessibility tree. Again on the same box: its name and press change.
void makePressable(QWidget *box, const QString &name, std::function<void()> press);
// A box made pressable that takes no tap for a while (pressable false: out of the Tab order, keys
// pass through, a plain box in the tree), and again does.
void setPressable(QWidget *box, bool pressable);

// Widgets rebuilt inside container (chips made anew) go to the end of the Tab order; this puts
// container's focusable widgets back in their place, after the control that precedes container.
void keepInTabOrder(QWidget *container);

// A line of a caption and its value (a detail panel's figure): one element of the tree, static
// text read as "caption: value" from its labels as they read now (the hidden and empty ones left
// out), its labels no elements of their own.
void readAsOne(QWidget *line);

// A label that shows pictures: a blank picture of px pixels square from the start, so it is an
// image to a reader before its first picture (a label turning from text into an image tells none).
void markImage(QLabel *label, int px);

// A message that shows by itself (message bar, toast, a form's error): the notification role. A
// label marked so is named by its text.
void markNotice(QWidget *widget);
// A card over the window (AppDialog): the dialog role, so a screen reader says its name and its
// description when it opens and takes the focus.
void markDialog(QWidget *widget);
// Shows widget, marked as a notice, with its new message: one that was showing already is told
// hidden and shown again, so that a screen reader speaks the new message as it speaks one that
// appears. Its name (or a label's text) is set first. A notice is told shown once a turn of the
// event loop, at its end: a dialog that opens with its message is one showing.
void showNotice(QWidget *widget);

// Sets edit's placeholder text, which is its description where it has none of its own, and tells a
// reader that keeps what it read when the description changes with it (Qt tells nothing).
void setPlaceholderText(QLineEdit *edit, const QString &text);

// Installs the factory behind all this; once a QApplication exists (the root calls it, and each
// function above does on its first use).
void install();

// What the layer passes its events on to instead of the platform's bridge (none: the bridge), for
// a test's reader to hear what the bridge would.
void setBridgeForTesting(void (*bridge)(QAccessibleEvent *event));

} // namespace Accessibility
