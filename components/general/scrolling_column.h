#pragma once

#include <QMargins>
#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// A frameless scroll area that scrolls up and down only, and its body (named) with a column of the
// page's own margins and spacing. The caller fills the column and puts the body in the area with
// setWidget.
struct ScrollingColumn
{
    QScrollArea *scroll;
    QWidget *body;
    QVBoxLayout *column;
};
ScrollingColumn scrollingColumn(QWidget *parent, const QString &scrollName, const QString &bodyName,
                                const QMargins &margins, int spacing);
