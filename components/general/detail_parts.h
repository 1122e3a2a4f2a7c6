#pragma once

#include <QList>
#include <QMargins>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The pieces a detail panel is built from: its header, titled section cards, label and value
// lines, the product lines' column titles and its small icon buttons. They build widgets only;
// each panel gives them their names and look.
namespace DetailParts {

// The panel's rounded frame inside panel, outer from its edges, with its column of header and body.
struct Frame
{
    QFrame *frame;
    QVBoxLayout *column;
};
Frame frame(QWidget *panel, const QMargins &outer, const QString &name, const QMargins &inner);

// The body under the header, scrolling vertically: sections one under the other, 12 apart, 14 from
// the edges.
struct Body
{
    QScrollArea *scroll;
    QWidget *widget;
    QVBoxLayout *column;
};
Body body(QWidget *parent, const QString &scrollName, const QString &bodyName);

// The header: a tile of side tileSize, and the type above the number; buttons go on row. names
// gives the header, tile, type and number their object names (empty: none); styled lets a style
// sheet paint the header's background.
struct Head
{
    QWidget *widget = nullptr;
    QHBoxLayout *row = nullptr;
    QLabel *tile = nullptr;
    QLabel *type = nullptr;
    QLabel *number = nullptr;
};
struct HeadNames
{
    QString head;
    QString tile;
    QString type;
    QString number;
};
Head head(QWidget *parent, int tileSize, const QMargins &margins, const HeadNames &names, bool styled);

// A card: a title row (a 16 px icon before the title, when icon), a 1 px rule, then what the panel
// adds to column.
struct Section
{
    QFrame *card;
    QVBoxLayout *column;
    QLabel *icon; // null without an icon
    QLabel *title;
    QFrame *rule;
};
struct SectionLook
{
    QMargins margins = {12, 10, 12, 12};
    int headSpacing = 8;
    bool icon = true;
};
Section section(QWidget *parent, const QString &title, const SectionLook &look = {});

// One line: the label at the start and the value; the value takes the rest of the line when
// stretch, else it stands at the end. spacing -1 keeps the style's. A screen reader reads the line
// as one element, "label: value".
struct Line
{
    QWidget *row;
    QLabel *label;
    QLabel *value;
};
Line line(QWidget *parent, const QString &label, int valueAlignment, bool stretch, int spacing = 8);

// A person's card: an avatar of side avatarSize and two lines beside it, spacing apart; more goes
// on row.
struct Card
{
    QFrame *frame;
    QHBoxLayout *row;
    QLabel *avatar;
    QLabel *upper;
    QLabel *lower;
};
Card card(QWidget *parent, int avatarSize, int spacing);

// The column titles of the product lines ("المنتج" at the start, then "الكمية", "السعر" and
// "الإجمالي" centred) with the lines' weights and padding, appended to titles.
QHBoxLayout *itemTitles(QWidget *parent, const int *weights, int padding, QList<QLabel *> &titles);

// A small icon button with its accessible name and tool tip; side 0 keeps its own size.
QToolButton *iconButton(QWidget *parent, const QString &name, const QString &label, int side, int iconSize,
                        bool autoRaise);

} // namespace DetailParts
