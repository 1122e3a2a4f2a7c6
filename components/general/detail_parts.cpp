/*
 * Builds the recurring pieces of a detail panel and returns plain pointers to them, singly or
 * grouped in small structs. Qt's parent tree owns the widgets, so a struct can be copied or
 * dropped without freeing anything. frame() installs its own layout on the panel; the other
 * functions leave placing the result to the caller. head() and card() are both laid out by
 * tileLines() and only rename its parts, and texts not passed in start empty for the panel to
 * fill.
 */
#include "components/general/detail_parts.h"

#include "components/general/accessibility.h"
#include "components/general/plain_label.h"
#include "components/general/scrolling_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace DetailParts {

Frame frame(QWidget *panel, const QMargins &outer, const QString &name, const QMargins &inner)
{
    // Becomes the panel's own layout, so the panel must not have one yet: Qt refuses a second
    // layout on the same widget.
    auto *around = new QVBoxLayout(panel);
    around->setContentsMargins(outer);
    around->setSpacing(0);
    Frame f;
    f.frame = new QFrame(panel);
    f.frame->setObjectName(name);
    around->addWidget(f.frame);
    f.column = new QVBoxLayout(f.frame);
    f.column->setContentsMargins(inner);
    f.column->setSpacing(0);
    return f;
}

Body body(QWidget *parent, const QString &scrollName, const QString &bodyName)
{
    const ScrollingColumn s = scrollingColumn(parent, scrollName, bodyName, {14, 14, 14, 14}, 12);
    return {s.scroll, s.body, s.column};
}

namespace {

// A tile of side tileSize and two lines beside it, spacing apart, laid out on box.
struct TileLines
{
    QHBoxLayout *row;
    QLabel *tile;
    QLabel *upper;
    QLabel *lower;
};
// Installs the row as box's layout, so box must come without one. The texts take all the width the
// fixed tile leaves, and anything a caller later adds to row stands after them.
TileLines tileLines(QWidget *box, const QMargins &margins, int tileSize, int spacing)
{
    TileLines t;
    t.row = new QHBoxLayout(box);
    t.row->setContentsMargins(margins);
    t.row->setSpacing(10);
    t.tile = new QLabel(box);
    t.tile->setFixedSize(tileSize, tileSize);
    t.tile->setAlignment(Qt::AlignCenter);
    t.row->addWidget(t.tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(spacing);
    t.upper = plainLabel(QString(), box);
    t.lower = plainLabel(QString(), box);
    texts->addWidget(t.upper);
    texts->addWidget(t.lower);
    t.row->addLayout(texts, 1);
    return t;
}

} // namespace

Head head(QWidget *parent, int tileSize, const QMargins &margins, const HeadNames &names, bool styled)
{
    Head h;
    h.widget = new QWidget(parent);
    h.widget->setObjectName(names.head);
    if (styled)
        h.widget->setAttribute(Qt::WA_StyledBackground);
    // The type and number lines are 2 px apart here, while card() lets its caller choose that
    // distance.
    const TileLines t = tileLines(h.widget, margins, tileSize, 2);
    h.row = t.row;
    h.tile = t.tile;
    h.type = t.upper;
    h.number = t.lower;
    h.tile->setObjectName(names.tile);
    h.type->setObjectName(names.type);
    h.number->setObjectName(names.number);
    return h;
}

Section section(QWidget *parent, const QString &title, const SectionLook &look)
{
    Section s;
    s.card = new QFrame(parent);
    s.column = new QVBoxLayout(s.card);
    s.column->setContentsMargins(look.margins);
    s.column->setSpacing(8);
    // Set explicitly because the struct gives this pointer no default; without look.icon it would
    // otherwise be left indeterminate.
    s.icon = nullptr;
    s.title = plainLabel(title, s.card);
    if (look.icon) {
        auto *row = new QHBoxLayout;
        row->setSpacing(look.headSpacing);
        s.icon = new QLabel(s.card);
        s.icon->setFixedSize(16, 16);
        row->addWidget(s.icon);
        // The stretch gives the title the spare width, which keeps the icon beside it at the start
        // of the row.
        row->addWidget(s.title, 1);
        s.column->addLayout(row);
    } else {
        s.column->addWidget(s.title);
    }
    s.rule = new QFrame(s.card);
    s.rule->setFixedHeight(1);
    s.column->addWidget(s.rule);
    return s;
}

Line line(QWidget *parent, const QString &label, int valueAlignment, bool stretch, int spacing)
{
    Line l;
    l.row = new QWidget(parent);
    auto *row = new QHBoxLayout(l.row);
    row->setContentsMargins(0, 0, 0, 0);
    // Zero is a real spacing that makes label and value touch; only a negative number leaves the
    // style's default in place.
    if (spacing >= 0)
        row->setSpacing(spacing);
    l.label = plainLabel(label, l.row);
    l.value = plainLabel(QString(), l.row);
    // The int carries Qt::Alignment flags. They show mainly when the value is stretched, since
    // otherwise its label is about as wide as its text.
    l.value->setAlignment(Qt::Alignment(valueAlignment));
    row->addWidget(l.label);
    if (stretch) {
        row->addWidget(l.value, 1);
    } else {
        row->addStretch(1);
        row->addWidget(l.value);
    }
    Accessibility::readAsOne(l.row);
    return l;
}

Card card(QWidget *parent, int avatarSize, int spacing)
{
    Card c;
    c.frame = new QFrame(parent);
    const TileLines t = tileLines(c.frame, {12, 10, 12, 10}, avatarSize, spacing);
    c.row = t.row;
    c.avatar = t.tile;
    c.upper = t.upper;
    c.lower = t.lower;
    return c;
}

// Reads one weight for each of the four titles, so weights must point to at least four ints. The
// labels belong to parent, but the returned layout has no owner until the caller adds it to
// another one.
QHBoxLayout *itemTitles(QWidget *parent, const int *weights, int padding, QList<QLabel *> &titles)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(0);
    const QStringList texts {u"المنتج"_s, u"الكمية"_s, u"السعر"_s, u"الإجمالي"_s};
    for (int i = 0; i < texts.size(); ++i) {
        auto *t = plainLabel(texts.at(i), parent);
        t->setAlignment(i == 0 ? (Qt::AlignLeading | Qt::AlignVCenter) : Qt::AlignCenter);
        // Ignoring the text's width leaves the division to the weights alone, so the titles can
        // line up with rows that use the same ones. With weights 3, 1, 1, 1 and 600 px to share,
        // the columns get 300, 100, 100 and 100.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(t, weights[i]);
        // Appends without clearing, so a list used for two calls holds eight labels.
        titles.append(t);
    }
    return row;
}

QToolButton *iconButton(QWidget *parent, const QString &name, const QString &label, int side, int iconSize,
                        bool autoRaise)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(label);
    b->setToolTip(label);
    b->setCursor(Qt::PointingHandCursor);
    // Without a fixed size the button follows its size hint, which depends on the icon size set
    // below.
    if (side > 0)
        b->setFixedSize(side, side);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setAutoRaise(autoRaise);
    return b;
}

} // namespace DetailParts
