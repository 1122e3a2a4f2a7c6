// Our interfaces of line edits and spin boxes, in place of Qt 6.4's, which looks for ever for the
// word or sentence at the end of the text.
#include "components/general/accessibility_bounded.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QValidator>

using namespace Qt::Literals::StringLiterals;

namespace Accessibility {

namespace {

// Whether Qt 6.4's textAtOffset would look for the item's end from the end of txt, or from before
// its start, where it never finds one: the word or sentence at the end of a field (a reader asks for
// it at the caret after each letter typed). Its own first steps, done here.
bool itemStartsPastEnd(const QString &txt, int offset, QAccessible::TextBoundaryType type)
{
    // Characters, lines and paragraphs go straight to Qt; the search for a start below is done for
    // words and sentences alone.
    if (type != QAccessible::WordBoundary && type != QAccessible::SentenceBoundary)
        return false;
    // An offset of -1 stands for the end of the text: in "ab cd" it becomes 5.
    if (offset == -1)
        offset = int(txt.size());
    // An offset equal to the size passes on purpose, as that is the caret after the last letter.
    if (txt.isEmpty() || offset < 0 || offset > txt.size())
        return false;
    QTextBoundaryFinder boundary(
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, txt);
    boundary.setPosition(offset);
    // Steps back to the nearest place where an item starts or ends. In "ab cd", offset 4 is inside
    // "cd", so it moves to 3, the start of "cd", and the answer is false. Offset 5 is itself an
    // end, so it stays at 5, which is the size, and the answer is true.
    do {
        if (boundary.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            break;
    } while (boundary.toPreviousBoundary() > 0);
    // With no earlier boundary the finder's position becomes -1, as for offset 0 of a text that
    // begins with a space.
    return boundary.position() < 0 || boundary.position() >= txt.size();
}

// The text of a QLineEdit, as Qt's own interface reads it, but for the item at the end of the text,
// which is none here.
class FieldText : public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    // A line edit holds one selection, so adding one replaces what was selected.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // A line edit has no text attributes.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    QRect characterRect(int offset) const override
    {
        // Empty at the end of the text, and for a field whose text is not shown: neither has a
        // rectangle.
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return {};
        const QLineEdit *edit = field();
        // The field lays its text out on one line; one laid out alike gives the offset's place
        // beside the cursor's, whose rectangle the field tells.
        QTextLayout layout(edit->text(), edit->font());
        QTextOption option;
        // The direction must be the field's own, or mixed Arabic and Latin text would be ordered
        // otherwise and the distances below would be wrong.
        option.setTextDirection(edit->layoutDirection());
        layout.setTextOption(option);
        // The line has no positions to ask for until it is created between beginLayout and
        // endLayout.
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Only the distance between the two offsets is taken from this layout, so the field's
        // scrolling is already counted in the cursor's place. With the cursor drawn at 50, its
        // offset at 30 in the line and the wanted offset at 10, x is 50 + 10 - 30 = 30.
        const qreal x = cursor.x() + line.cursorToX(offset) - line.cursorToX(edit->cursorPosition());
        const QFontMetrics metrics(edit->font());
        const QRect r(qRound(x), edit->textMargins().top(), metrics.horizontalAdvance(ch), metrics.height());
        return QRect(edit->mapToGlobal(r.topLeft()), r.size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    // An index other than 0 gives the empty range 0, 0. With nothing selected, QLineEdit's start
    // is -1 and the length 0, so both ends are -1.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        *startOffset = field()->selectionStart();
        *endOffset = *startOffset + int(field()->selectedText().size());
    }
    // endOffset is not included: 2 to 5 of "abcdefg" is "cde". A reversed range or a text not
    // shown gives an empty string, and the methods below that read through this one inherit that.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || !shown())
            return {};
        return field()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        // Both offsets must be written even when nothing is told, since the caller reads them; -1
        // marks no range.
        if (!shown()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (!shown()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        // The cursor's -2 has to be resolved before the check, which takes a negative offset other
        // than -1 as out of range and would let the search through to Qt.
        offset = atCursor(offset);
        if (!shown() || itemStartsPastEnd(text(0, characterCount()), offset, type)) {
            *startOffset = *endOffset = shown() ? characterCount() : -1;
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field()->deselect();
    }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            field()->setSelection(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field()->text().size()); }
    // The end is made visible first and the start last, so the start wins where both do not fit.
    // The field's cursor is left at startIndex.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field()->setCursorPosition(endIndex);
        field()->setCursorPosition(startIndex);
    }

    // This and the two edits below rebuild the whole text and pass it to setText, which emits
    // textChanged but not textEdited, and leaves the cursor at the end and the undo history empty.
    void deleteText(int startOffset, int endOffset) override
    {
        field()->setText(field()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        field()->setText(field()->text().replace(startOffset, endOffset - startOffset, text));
    }

protected:
    // Asked for at each use rather than stored: a line edit is its own field, a spin box looks for
    // the one inside it.
    virtual QLineEdit *field() const = 0;

private:
    // A password's text is not read.
    bool shown() const { return field()->echoMode() == QLineEdit::Normal; }
    // Turns the -2 that stands for the cursor into its position; -1, the end of the text, is
    // passed on as it is.
    int atCursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// The widget side (name, role, state, relations) comes from QAccessibleWidget, the text side from
// FieldText, and interface_cast lets a reader get from one to the other.
class LineEdit : public QAccessibleWidget, public FieldText
{
public:
    explicit LineEdit(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        // QAccessibleWidget reports the objects connected to these signals as related to the
        // field.
        addControllingSignal(u"textChanged(const QString&)"_s);
        addControllingSignal(u"returnPressed()"_s);
    }

    QString text(QAccessible::Text t) const override
    {
        QString value;
        // A password of five letters reads as "*****"; with NoEcho not even the length is told.
        if (t == QAccessible::Value) {
            if (field()->echoMode() == QLineEdit::Normal)
                value = field()->text();
            else if (field()->echoMode() != QLineEdit::NoEcho)
                value = QString(field()->text().size(), u'*');
        }
        if (value.isEmpty())
            value = QAccessibleWidget::text(t);
        // Comes last, so that a description set on the widget wins over the placeholder.
        if (value.isEmpty() && t == QAccessible::Description)
            value = field()->placeholderText();
        return value;
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // A copy, because validate may change the text it is given; the changed text is what the
        // field gets. Input the validator calls Intermediate is refused like Invalid.
        QString value = text;
        int position = 0;
        if (const QValidator *validator = field()->validator();
            validator && validator->validate(value, position) != QValidator::Acceptable)
            return;
        field()->setText(value);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        // The same test as shown(): a field marked as a password is one whose text is not read.
        s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }
    // The bases sit at different addresses within the object, so the pointer must be cast to the
    // very interface asked for before it becomes a void pointer.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

protected:
    QLineEdit *field() const override { return static_cast<QLineEdit *>(object()); }
};

// A spin box (the calendar's year among them): its value, and the text of its field.
class SpinBox : public QAccessibleWidget, public QAccessibleValueInterface, public FieldText
{
public:
    explicit SpinBox(QAbstractSpinBox *box)
        : QAccessibleWidget(box, QAccessible::SpinBox)
    {
        // The signal is looked up by its signature, so whole-number and decimal boxes share this
        // class; a box with neither, such as a date edit, gets none.
        if (box->metaObject()->indexOfSignal("valueChanged(int)") >= 0)
            addControllingSignal(u"valueChanged(int)"_s);
        else if (box->metaObject()->indexOfSignal("valueChanged(double)") >= 0)
            addControllingSignal(u"valueChanged(double)"_s);
    }

    // FieldText uses field() without testing it for null, so a box with no line edit in it must
    // count as invalid.
    bool isValid() const override { return QAccessibleWidget::isValid() && field(); }
    QString text(QAccessible::Text t) const override
    {
        // The box's text carries its prefix and suffix, while currentValue below gives the bare
        // value.
        return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read by property name, as QAbstractSpinBox itself has no value: one class serves int and
    // double boxes, and a box without the property gives an invalid QVariant.
    QVariant currentValue() const override { return box()->property("value"); }
    void setCurrentValue(const QVariant &value) override { box()->setProperty("value", value); }
    QVariant maximumValue() const override { return box()->property("maximum"); }
    QVariant minimumValue() const override { return box()->property("minimum"); }
    QVariant minimumStepSize() const override { return box()->property("stepSize"); }

protected:
    QLineEdit *field() const override { return box()->findChild<QLineEdit *>(); }

private:
    QAbstractSpinBox *box() const { return static_cast<QAbstractSpinBox *>(object()); }
};

} // namespace

// Nothing here keeps or deletes the new interface; it is the caller's from now on.
QAccessibleInterface *Bounded::lineEdit(QLineEdit *edit)
{
    return new LineEdit(edit);
}

QAccessibleInterface *Bounded::spinBox(QAbstractSpinBox *box)
{
    return new SpinBox(box);
}

} // namespace Accessibility
