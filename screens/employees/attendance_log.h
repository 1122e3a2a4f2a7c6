#pragma once

#include "components/general/painted_row_delegate.h"
#include "models/users_model.h"

#include <QAbstractListModel>
#include <QList>

// The attendance logs of one employee, for the attendance tab's list.
class AttendanceLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { DateRole = Qt::UserRole + 1, InRole, OutRole, LateRole };

    AttendanceLogModel(QList<AttendanceModel> logs, QObject *parent);

    // The part before the first blank, or "-".
    static QString dateOf(const std::optional<QString> &stamp);
    // The part after the last blank (the whole text without one), or "-".
    static QString timeOf(const std::optional<QString> &stamp);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<AttendanceModel> m_logs;
};

// One attendance row: date with its tile, time in, time out and the on-time or late badge, in
// the header's 3 : 2 : 2 : 2 columns; odd rows striped with the card colour at 30 %.
class AttendanceRow : public PaintedRowDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    static constexpr int sidePadding = 16;
    // Width weights of the columns, in order.
    static constexpr int weights[] = {3, 2, 2, 2};

    explicit AttendanceRow(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void paintCell(QPainter *painter, const Cell &cell) const override;
};
