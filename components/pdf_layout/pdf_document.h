#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

// A small block layout for printed documents, measured in points and drawn on any paged device
// (a PDF writer or the printer the print dialog chose). Texts are right to left and shaped.
namespace pdf {

// The device being measured or drawn on and its device units per point.
struct Canvas
{
    QPaintDevice *device = nullptr;
    double unitsPerPoint = 1;

    double units(double points) const { return points * unitsPerPoint; }
    double points(double units) const { return units / unitsPerPoint; }
};

class Node
{
public:
    virtual ~Node() = default;
    // Width the content needs, at most maxWidth.
    virtual double naturalWidth(const Canvas &canvas, double maxWidth) = 0;
    virtual double height(const Canvas &canvas, double width) = 0;
    virtual void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) = 0;
    // Takes the height a column has left over.
    virtual bool isFlexible() const { return false; }
};
using NodePtr = std::unique_ptr<Node>;

enum class Align { Right, Center, Left };

struct TextStyle
{
    double size = 10;
    QColor color = Qt::black;
    Align align = Align::Right;
    // 0: as many lines as the text needs; otherwise the rest is cut.
    int maxLines = 0;
    // Height of a line in multiples of the size; 0 keeps the typeface's own line height.
    double lineHeight = 0;
};

// Keeps a left-to-right run (a date with hyphens) in its own order inside right-to-left text.
QString leftToRight(const QString &run);

// One paragraph, wrapped at word boundaries, in the typeface at the style's size.
NodePtr text(QString content, const QFont &typeface, TextStyle style);
NodePtr space(double height);
// Takes whatever height its column has left.
NodePtr flexibleSpace();
// A solid bar across the full width.
NodePtr rule(double thickness, QColor color = Qt::black);

// Children stacked from the top, each across the full width.
NodePtr column(std::vector<NodePtr> children);
// The child at its natural width, placed on the given side.
NodePtr aligned(NodePtr child, Align align);

// A row laid out from the right. A child with a weight shares the width left by the others in
// proportion to its weight; one without keeps its natural width. Children are centred vertically.
struct RowItem
{
    NodePtr node;
    double weight = 0;
};
NodePtr row(std::vector<RowItem> items, double gap = 0);
// Two items at the two ends of a row, the first at the right.
NodePtr spread(NodePtr right, NodePtr left);

struct BoxStyle
{
    QMarginsF padding;
    std::optional<QColor> background;
    std::optional<QColor> border;
    double borderWidth = 1;
    double radius = 0;
    enum class Edges { All, Top, Bottom } edges = Edges::All;
    // As wide as the content plus padding, centred, instead of the full width.
    bool shrink = false;
    // A fixed size; the content is centred in it.
    std::optional<QSizeF> size;
};
NodePtr box(NodePtr child, BoxStyle style);

// The image scaled to fit the box without changing its proportions, centred in it.
NodePtr image(QImage picture, QSizeF box);
// The image at no more than 300 dpi in the box; image() does this itself, callers that draw the
// same picture often can do it once.
QImage fitForPrint(QImage picture, QSizeF box);

// A table with a thin line around every cell. Column shares are given from the left edge.
struct TableCell
{
    QString content;
    TextStyle style;
    double paddingX = 2;
    double paddingY = 2;
};
struct TableRow
{
    QList<TableCell> cells;
    std::optional<QColor> background;
};
NodePtr table(QList<double> columnShares, QList<TableRow> rows, const QFont &typeface,
              double lineWidth = 0.5);

// One page: the content inside equal margins. A page without a height is as tall as its content;
// a page with one takes the standard size it matches (A4).
struct Page
{
    double width = 0;
    std::optional<double> height;
    double margin = 0;
    NodePtr content;
};

// The pages of one document, kept as layout so the same pages can be drawn on any device.
class Document
{
public:
    void addPage(Page page);
    qsizetype pageCount() const { return static_cast<qsizetype>(_pages.size()); }

    // Draws every page, each page sized as laid out; false when the device cannot be painted on.
    bool render(QPagedPaintDevice &device);
    // The document as PDF bytes.
    QByteArray toPdf();

private:
    std::vector<Page> _pages;
};

} // namespace pdf
