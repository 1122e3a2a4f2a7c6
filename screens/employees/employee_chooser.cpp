/*
 * Shows a drop-down of employees in which both the open list and the closed box are painted by
 * hand. EmployeeEntries serves name, phone and initial through item roles, EntryDelegate reads
 * those roles for a list row, and the closed box reads its own list by the current index; both end
 * in paintEntry, so an entry looks the same in either place. The model and the box hold the same
 * employees in the same order, and the index is valid for both because of that.
 */
#include "screens/employees/employee_chooser.h"

#include "components/general/icons.h"
#include "components/general/initial_avatar.h"
#include "screens/employees/employee_look.h"
#include "src/app_colors.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

using namespace Qt::Literals::StringLiterals;

namespace {

// The employees offered, frozen when the dialog opened.
class EmployeeEntries : public QAbstractListModel
{
public:
    EmployeeEntries(const QList<Users> &employees, QObject *parent)
        : QAbstractListModel(parent)
        , m_employees(employees)
    { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The list is flat: a valid parent is one of the rows, and rows have no children.
        return parent.isValid() ? 0 : int(m_employees.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_employees.size())
            return {};
        const Users &e = m_employees.at(index.row());
        // UserRole carries the phone and UserRole + 1 the initial; EntryDelegate::paint asks for
        // the same numbers, so change both together.
        switch (role) {
        case Qt::DisplayRole:
            return e.userName.value_or(QString());
        case Qt::AccessibleTextRole:
            return e.userName.value_or(QString()) + u' ' + e.userPhone.value_or(QString());
        case Qt::UserRole:
            return e.userPhone.value_or(QString());
        case Qt::UserRole + 1:
            return EmployeeLook::initialOf(e);
        default:
            return {};
        }
    }

private:
    QList<Users> m_employees;
};

// One entry: a 30 px circle with the initial, the name and below it the phone, from the start side.
void paintEntry(QPainter &p, const QRect &rect, Qt::LayoutDirection direction, const QString &initial,
                const QString &name, const QString &phone, const QWidget *context)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Rectangles are worked out left to right and visualRect mirrors them for right-to-left. In a
    // row 50 px high starting at 0 the centre is 24, so the circle covers 10 to 39.
    const QRect circle
        = QStyle::visualRect(direction, rect, QRect(rect.left(), rect.center().y() - 14, 30, 30));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    paintInitialAvatar(&p, circle, initial, f);

    // The text starts after the 30 px circle and a 10 px gap.
    const QRect textArea(rect.left() + 40, rect.top(), rect.width() - 40, rect.height());
    // In the same 50 px row the name takes 6 to 25 and the phone 26 to 41, so the lines touch
    // without overlapping.
    const QRect nameRect = QStyle::visualRect(
        direction, rect, QRect(textArea.left(), rect.center().y() - 18, textArea.width(), 20));
    const QRect phoneRect = QStyle::visualRect(
        direction, rect, QRect(textArea.left(), rect.center().y() + 2, textArea.width(), 16));
    // visualRect moves the rectangle but not the text within it, so the alignment is chosen from
    // the direction as well.
    const Qt::Alignment start
        = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p.setPen(GlobalColors::textPrimary(context));
    p.drawText(nameRect, int(start), p.fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
    f.setBold(false);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(GlobalColors::textSecondary(context));
    p.drawText(phoneRect, int(start), p.fontMetrics().elidedText(phone, Qt::ElideRight, phoneRect.width()));
    p.restore();
}

class EntryDelegate : public QStyledItemDelegate
{
public:
    EntryDelegate(QWidget *context)
        : QStyledItemDelegate(context)
        , m_context(context)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), 50);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The row under the mouse and the one selected by keyboard get the same tint.
        const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
        if (hot) {
            p->setPen(Qt::NoPen);
            p->setBrush(GlobalColors::withOpacity(GlobalColors::primary, 0.15));
            p->drawRoundedRect(option.rect.adjusted(4, 2, -4, -2), 8, 8);
        }
        // Restoring here keeps the tint's brush and missing pen out of paintEntry.
        p->restore();
        paintEntry(*p, option.rect.adjusted(12, 0, -12, 0), option.direction,
                   index.data(Qt::UserRole + 1).toString(), index.data(Qt::DisplayRole).toString(),
                   index.data(Qt::UserRole).toString(), m_context);
    }

private:
    QWidget *m_context;
};

} // namespace

EmployeeChooser::EmployeeChooser(QList<Users> employees, QWidget *parent)
    : QComboBox(parent)
    , m_employees(std::move(employees))
{
    setObjectName(u"employeeChooser"_s);
    setAccessibleName(u"اختر موظف..."_s);
    // The model is given m_employees, since the parameter has already been moved from.
    setModel(new EmployeeEntries(m_employees, this));
    setItemDelegate(new EntryDelegate(this));
    setFixedSize(320, 54);
    setCursor(Qt::PointingHandCursor);
    // Setting a model makes QComboBox select its first row; -1 takes that back, so the box opens
    // with the hint.
    setCurrentIndex(-1);
}

// Paints the whole box without calling the base class, so the frame, the arrow and the entry are
// drawn here.
void EmployeeChooser::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts a 1 px line on pixel centres, which keeps it sharp and inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? GlobalColors::primary : GlobalColors::border(this), hasFocus() ? 2 : 1));
    p.setBrush(GlobalColors::surface(this));
    p.drawRoundedRect(frame, 12, 12);

    const Qt::LayoutDirection direction = layoutDirection();
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    // The arrow at the end of the box.
    const QRect arrow
        = QStyle::visualRect(direction, inner, QRect(inner.right() - 20, inner.center().y() - 10, 20, 20));
    p.drawPixmap(arrow, Icons::material(u"expand_more"_s, GlobalColors::textSecondary(this), 20));
    // The entry gives up 28 px to the arrow: of the 320 px box, 292 remain inside the padding and
    // 264 for the entry.
    const QRect entry = QStyle::visualRect(
        direction, inner, QRect(inner.left(), inner.top(), inner.width() - 28, inner.height()));
    const int row = currentIndex();
    // Covers both no choice (-1) and a row beyond the list, so the lookup further down stays
    // within bounds.
    if (row < 0 || row >= m_employees.size()) {
        const QRect icon
            = QStyle::visualRect(direction, entry, QRect(entry.left(), entry.center().y() - 10, 20, 20));
        p.drawPixmap(icon, Icons::material(u"badge"_s, GlobalColors::textSecondary(this), 20));
        const QRect hint = QStyle::visualRect(
            direction, entry, QRect(entry.left() + 30, entry.top(), entry.width() - 30, entry.height()));
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(GlobalColors::textSecondary(this));
        p.drawText(hint,
                   int((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                   u"اختر موظف..."_s);
        return;
    }
    const Users &e = m_employees.at(row);
    paintEntry(p, entry, direction, EmployeeLook::initialOf(e), e.userName.value_or(QString()),
               e.userPhone.value_or(QString()), this);
}
