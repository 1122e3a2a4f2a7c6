/*
 * Lays out and paints right-to-left pages built from nested nodes, onto a paged device or into a
 * PDF in memory. The factory functions build the tree; a parent asks a child for its natural
 * width, then for its height at the width it grants, and finally paints it into a rectangle. Sizes
 * are in points throughout, and Canvas converts them to device units for drawing and for measuring
 * text. Document::render() measures the content of pages without a height, sets the page size and
 * then paints. Measuring and painting must use the same widths, or text would wrap differently
 * from what was measured.
 */
#include "components/pdf_layout/pdf_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace pdf {

namespace {

// Text is laid out right to left, where Qt swaps plain left and right alignment. AlignAbsolute
// keeps them as the physical sides; the centre needs no such flag.
Qt::Alignment qtAlignment(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// Left edge of something width wide inside rect. For a rectangle from 10 to 110 and a width of 40
// that is 70, 40 or 10 for right, centre and left.
double placeX(const QRectF &rect, double width, Align align)
{
    switch (align) {
    case Align::Right:
        return rect.right() - width;
    case Align::Center:
        return rect.left() + (rect.width() - width) / 2;
    case Align::Left:
        break;
    }
    return rect.left();
}

// Digits with a sign, point or blanks: shaped or not, the same glyphs at the same places.
bool isPlainNumber(const QString &content)
{
    // all_of is true for an empty range, so empty text has to be turned away first.
    if (content.isEmpty())
        return false;
    // ASCII digits alone qualify: "-12.50" passes, while a comma, Arabic digits or the isolates
    // added by leftToRight() make the text go through normal shaping.
    return std::all_of(content.cbegin(), content.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u' ';
    });
}

// Directional marks, embeddings and isolates draw nothing, yet a font without them (ours has none)
// sends Qt to another font that has them, which then goes into every document: true when they are
// all the text holds beyond what the font draws itself, so the font can stand alone.
bool onlyMarksBeyond(const QString &content, const QFont &font)
{
    // The invisible controls of bidirectional text: the Arabic letter mark, the left-to-right and
    // right-to-left marks, embeddings and overrides with their end, and isolates with theirs.
    const auto isMark = [](char32_t c) {
        return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069);
    };
    const QFontMetricsF metrics(font);
    bool marks = false;
    // Walks whole code points, so a character outside the basic plane is looked up once and not as
    // two surrogates. Line breaks are skipped because they need no glyph.
    for (const char32_t c : content.toUcs4()) {
        if (isMark(c))
            marks = true;
        else if (c != u'\n' && c != QChar::LineSeparator && !metrics.inFontUcs4(c))
            return false;
    }
    // False without marks as well: the font then keeps its usual merging.
    return marks;
}

// A paragraph with right-to-left base direction. Measuring and painting share the layouts kept by
// layoutFor(), so text is not shaped again for each call at the same width.
class TextNode : public Node
{
public:
    TextNode(QString content, const QFont &typeface, TextStyle style)
        : _content(std::move(content))
        , _font(typeface)
        , _style(style)
    {
        _font.setPointSizeF(_style.size);
        // A plain number contains no marks, so the two cases exclude each other. The second one
        // adds its flag to the strategy the typeface came with, while the first replaces it.
        if (isPlainNumber(_content))
            _font.setStyleStrategy(QFont::PreferNoShaping);
        else if (onlyMarksBeyond(_content, _font))
            _font.setStyleStrategy(QFont::StyleStrategy(_font.styleStrategy() | QFont::NoFontMerging));
    }

    // The slack is one device unit in points: at 1200 dpi that is 0.06, so a text 50 wide asks for
    // 50.06, though not for more than maxWidth.
    double naturalWidth(const Canvas &canvas, double maxWidth) override
    {
        // A little slack so the same text laid out at this width does not wrap again.
        return std::min(maxWidth, layoutFor(canvas, maxWidth).natural + canvas.points(1));
    }

    double height(const Canvas &canvas, double width) override { return layoutFor(canvas, width).height; }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        Laid &laid = layoutFor(canvas, rect.width());
        painter.setPen(_style.color);
        laid.layout->draw(&painter, QPointF(canvas.units(rect.left()), canvas.units(rect.top())));
    }

private:
    // One finished layout with the device and width it was made for. The layout itself is in
    // device units, height and natural are already in points. The layout pointer is null until the
    // slot is first filled.
    struct Laid
    {
        QPaintDevice *device = nullptr;
        double width = -1;
        std::unique_ptr<QTextLayout> layout;
        double height = 0;
        double natural = 0;
    };

    // Parents ask at two widths (the natural one and the one they grant): keep both.
    Laid &layoutFor(const Canvas &canvas, double width)
    {
        for (Laid &laid : _laid) {
            // Exact comparison is enough, as callers work out the same width by the same
            // expression; a miss merely costs another layout.
            if (laid.layout && laid.device == canvas.device && laid.width == width)
                return laid;
        }
        // Slot 0 holds the layout built last. The swap moves it to slot 1, and the older one, now
        // in slot 0, is overwritten. A returned reference is therefore good until the next miss,
        // and callers use it at once.
        std::swap(_laid[0], _laid[1]);
        Laid &laid = _laid[0];
        laid.device = canvas.device;
        laid.width = width;
        // Given the device, the layout resolves the font's point size at that device's resolution,
        // so its measures come out in device units.
        laid.layout = std::make_unique<QTextLayout>(_content, _font, canvas.device);
        QTextOption option(qtAlignment(_style.align));
        option.setTextDirection(Qt::RightToLeft);
        // Breaks between words where it can, and inside a word that is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        laid.layout->setTextOption(option);
        laid.layout->setCacheEnabled(true);

        const double lineWidth = canvas.units(width);
        double y = 0;
        double natural = 0;
        int lines = 0;
        laid.layout->beginLayout();
        // A maxLines of 0 means no limit. With a limit, text beyond the last line gets no line and
        // is neither measured nor drawn.
        while (_style.maxLines == 0 || lines < _style.maxLines) {
            QTextLine line = laid.layout->createLine();
            if (!line.isValid())
                break;
            // Setting the width is what fills the line with text, so it has to precede reading its
            // height and natural width.
            line.setLineWidth(lineWidth);
            // A set line height trims or widens the typeface's line evenly above and below.
            const double box
                = _style.lineHeight > 0 ? canvas.units(_style.lineHeight * _style.size) : line.height();
            // With size 10 and line height 1.5 the box is 15 points; a typeface line of 12 then
            // starts 1.5 lower. In a box of 10 it starts 1 higher, reaching out of the box on both
            // sides.
            line.setPosition(QPointF(0, y + (box - line.height()) / 2));
            y += box;
            natural = std::max(natural, line.naturalTextWidth());
            ++lines;
        }
        laid.layout->endLayout();
        laid.height = canvas.points(y);
        laid.natural = canvas.points(natural);
        return laid;
    }

    QString _content;
    QFont _font;
    TextStyle _style;
    std::array<Laid, 2> _laid;
};

// Empty room. It asks for no width, so it does not widen a column that measures itself.
class SpaceNode : public Node
{
public:
    SpaceNode(double height, bool flexible)
        : _height(height)
        , _flexible(flexible)
    { }

    double naturalWidth(const Canvas &, double) override { return 0; }
    double height(const Canvas &, double) override { return _height; }
    void paint(QPainter &, const Canvas &, const QRectF &) override { }
    // ColumnNode asks this while painting; rows hand out spare width by the weight of an item
    // instead.
    bool isFlexible() const override { return _flexible; }

private:
    double _height;
    bool _flexible;
};

// A horizontal line that takes the whole width offered. It draws at its own thickness from the top
// of the rectangle, however tall that is.
class RuleNode : public Node
{
public:
    RuleNode(double thickness, QColor color)
        : _thickness(thickness)
        , _color(color)
    { }

    double naturalWidth(const Canvas &, double maxWidth) override { return maxWidth; }
    double height(const Canvas &, double) override { return _thickness; }
    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        painter.fillRect(QRectF(canvas.units(rect.left()), canvas.units(rect.top()),
                                canvas.units(rect.width()), canvas.units(_thickness)),
                         _color);
    }

private:
    double _thickness;
    QColor _color;
};

// Stacks its children from the top, each at the full width. Flexible children share the height
// left over, which is known when painting and not when measuring.
class ColumnNode : public Node
{
public:
    explicit ColumnNode(std::vector<NodePtr> children)
        : _children(std::move(children))
    { }

    double naturalWidth(const Canvas &canvas, double maxWidth) override
    {
        double widest = 0;
        for (const NodePtr &child : _children)
            widest = std::max(widest, child->naturalWidth(canvas, maxWidth));
        return std::min(widest, maxWidth);
    }

    // Flexible children count with their own height here, which is 0 for flexibleSpace(), so spare
    // room does not enter the measure.
    double height(const Canvas &canvas, double width) override
    {
        double total = 0;
        for (const NodePtr &child : _children)
            total += child->height(canvas, width);
        return total;
    }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        // First pass: add up the fixed heights and count the flexible children. In a rectangle 700
        // high with 500 fixed and two flexible children, each of those gets 100. If the fixed ones
        // need more than there is, the share is 0 and not negative.
        double fixed = 0;
        int flexible = 0;
        for (const NodePtr &child : _children) {
            if (child->isFlexible())
                ++flexible;
            else
                fixed += child->height(canvas, rect.width());
        }
        const double share = flexible > 0 ? std::max(0.0, rect.height() - fixed) / flexible : 0;
        double y = rect.top();
        for (const NodePtr &child : _children) {
            const double h = child->isFlexible() ? share : child->height(canvas, rect.width());
            child->paint(painter, canvas, QRectF(rect.left(), y, rect.width(), h));
            y += h;
        }
    }

private:
    std::vector<NodePtr> _children;
};

// Gives the child its natural width instead of the full one and places it by the alignment.
class AlignedNode : public Node
{
public:
    AlignedNode(NodePtr child, Align align)
        : _child(std::move(child))
        , _align(align)
    { }

    double naturalWidth(const Canvas &canvas, double maxWidth) override
    {
        return _child->naturalWidth(canvas, maxWidth);
    }

    double height(const Canvas &canvas, double width) override
    {
        // Measured at the natural width because paint() uses that one; at the full width wrapped
        // text could come out with another height.
        return _child->height(canvas, _child->naturalWidth(canvas, width));
    }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        const double w = _child->naturalWidth(canvas, rect.width());
        _child->paint(painter, canvas,
                      QRectF(placeX(rect, w, _align), rect.top(), w, _child->height(canvas, w)));
    }

private:
    NodePtr _child;
    Align _align;
};

// Sets items side by side from right to left, the first at the right edge, and centres each
// vertically. Items with a weight above 0 take a part of the spare width, the others their natural
// width.
class RowNode : public Node
{
public:
    RowNode(std::vector<RowItem> items, double gap)
        : _items(std::move(items))
        , _gap(gap)
    { }

    // Weighted items count with their natural width here, as there is no spare width to share out
    // yet.
    double naturalWidth(const Canvas &canvas, double maxWidth) override
    {
        double total = gaps();
        for (const RowItem &item : _items)
            total += item.node->naturalWidth(canvas, maxWidth);
        return std::min(total, maxWidth);
    }

    double height(const Canvas &canvas, double width) override
    {
        const std::vector<double> widths = widthsFor(canvas, width);
        double tallest = 0;
        for (size_t i = 0; i < _items.size(); ++i)
            tallest = std::max(tallest, _items[i].node->height(canvas, widths[i]));
        return tallest;
    }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        const std::vector<double> widths = widthsFor(canvas, rect.width());
        // With the right edge at 500, a gap of 10 and widths of 100 and 80, the items start at 400
        // and 310.
        double x = rect.right();
        for (size_t i = 0; i < _items.size(); ++i) {
            x -= widths[i];
            const double h = _items[i].node->height(canvas, widths[i]);
            _items[i].node->paint(painter, canvas,
                                  QRectF(x, rect.top() + (rect.height() - h) / 2, widths[i], h));
            x -= _gap;
        }
    }

private:
    // The size is unsigned, so without the check for empty the subtraction would wrap round to a
    // huge number.
    double gaps() const { return _items.empty() ? 0 : _gap * static_cast<double>(_items.size() - 1); }

    // Natural widths first; weighted items share what is left. Natural widths that do not fit
    // shrink in proportion.
    std::vector<double> widthsFor(const Canvas &canvas, double width)
    {
        std::vector<double> widths(_items.size(), 0);
        double fixed = 0;
        double weights = 0;
        for (size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].weight > 0) {
                weights += _items[i].weight;
            } else {
                widths[i] = _items[i].node->naturalWidth(canvas, width);
                fixed += widths[i];
            }
        }
        const double available = std::max(0.0, width - gaps());
        // Two natural widths of 200 and 380 with 290 available are scaled by 0.5 to 100 and 190.
        // Nothing is left for weighted items, which get 0.
        if (fixed > available && fixed > 0) {
            const double scale = available / fixed;
            for (size_t i = 0; i < _items.size(); ++i)
                widths[i] = _items[i].weight > 0 ? 0 : widths[i] * scale;
            return widths;
        }
        // With 300 available, 100 of it fixed, weights 1 and 3 receive 50 and 150. Division by
        // zero cannot occur, since a weight above 0 has already gone into the sum.
        const double rest = available - fixed;
        for (size_t i = 0; i < _items.size(); ++i) {
            if (_items[i].weight > 0)
                widths[i] = rest * _items[i].weight / weights;
        }
        return widths;
    }

    std::vector<RowItem> _items;
    double _gap;
};

// A child with padding, background and border. The width is set by a fixed size, by the full width
// offered or, with shrink, by the child plus insets.
class BoxNode : public Node
{
public:
    BoxNode(NodePtr child, BoxStyle style)
        : _child(std::move(child))
        , _style(std::move(style))
    { }

    double naturalWidth(const Canvas &canvas, double maxWidth) override
    {
        if (_style.size)
            return std::min(maxWidth, _style.size->width());
        if (!_style.shrink)
            return maxWidth;
        const QMarginsF in = insets();
        return std::min(maxWidth,
                        _child->naturalWidth(canvas, maxWidth - in.left() - in.right()) + in.left()
                            + in.right());
    }

    double height(const Canvas &canvas, double width) override
    {
        if (_style.size)
            return _style.size->height();
        const QMarginsF in = insets();
        // The same width that paint() arrives at, so the child is measured as it will be drawn.
        const double outer = naturalWidth(canvas, width);
        return _child->height(canvas, outer - in.left() - in.right()) + in.top() + in.bottom();
    }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        const double w = naturalWidth(canvas, rect.width());
        // A box narrower than the rectangle is centred in it. Its height comes from the style or
        // the content and not from the rectangle, so flexible space inside a box finds nothing to
        // share.
        const QRectF outer(placeX(rect, w, Align::Center), rect.top(), w,
                           _style.size ? _style.size->height() : height(canvas, rect.width()));
        const QRectF device(canvas.units(outer.left()), canvas.units(outer.top()),
                            canvas.units(outer.width()), canvas.units(outer.height()));
        const double border = canvas.units(_style.borderWidth);
        const double radius = canvas.units(_style.radius);

        // Painted before the border and the child, which would otherwise be covered.
        if (_style.background) {
            QPainterPath path;
            path.addRoundedRect(device, radius, radius);
            painter.fillPath(path, *_style.background);
        }
        if (_style.border) {
            switch (_style.edges) {
            case BoxStyle::Edges::All:
                painter.save();
                painter.setPen(QPen(*_style.border, border));
                painter.setBrush(Qt::NoBrush);
                // A pen draws centred on the outline. Moving the outline in by half its width
                // keeps the border inside the box: a border of 2 units moves it by 1.
                painter.drawRoundedRect(device.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                                        radius, radius);
                painter.restore();
                break;
            case BoxStyle::Edges::Top:
                // A single edge is a plain filled strip, so the corner radius has no effect on it.
                painter.fillRect(QRectF(device.left(), device.top(), device.width(), border), *_style.border);
                break;
            case BoxStyle::Edges::Bottom:
                painter.fillRect(QRectF(device.left(), device.bottom() - border, device.width(), border),
                                 *_style.border);
                break;
            }
        }

        const QRectF inner = outer.marginsRemoved(insets());
        // With a fixed size the child is centred both ways at its natural width. Otherwise it gets
        // the whole inner rectangle, whose height was derived from it.
        if (_style.size) {
            const double cw = _child->naturalWidth(canvas, inner.width());
            const double ch = _child->height(canvas, cw);
            _child->paint(painter, canvas,
                          QRectF(inner.left() + (inner.width() - cw) / 2,
                                 inner.top() + (inner.height() - ch) / 2, cw, ch));
        } else {
            _child->paint(painter, canvas, inner);
        }
    }

private:
    // Padding plus the border on the edges that are drawn, so the child does not lie on the
    // border. Padding of 4 and a width of 1 give 5 on each side for All, but 5 at the bottom alone
    // for Bottom. Without a border colour the width is ignored.
    QMarginsF insets() const
    {
        QMarginsF in = _style.padding;
        if (!_style.border)
            return in;
        const double b = _style.borderWidth;
        switch (_style.edges) {
        case BoxStyle::Edges::All:
            in += QMarginsF(b, b, b, b);
            break;
        case BoxStyle::Edges::Top:
            in.setTop(in.top() + b);
            break;
        case BoxStyle::Edges::Bottom:
            in.setBottom(in.bottom() + b);
            break;
        }
        return in;
    }

    NodePtr _child;
    BoxStyle _style;
};

// Reserves the full box whatever the picture's proportions, and centres the picture in it.
class ImageNode : public Node
{
public:
    ImageNode(QImage picture, QSizeF box)
        : _box(box)
    {
        // Reduced once here, so the full-size picture need not be kept and rendering does not
        // repeat the work.
        _picture = fitForPrint(std::move(picture), box);
    }

    double naturalWidth(const Canvas &, double maxWidth) override { return std::min(maxWidth, _box.width()); }
    double height(const Canvas &, double) override { return _box.height(); }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        // A null picture passes through fitForPrint() unchanged; its box stays empty but keeps its
        // room.
        if (_picture.isNull())
            return;
        // A picture of 200 by 100 in a box of 60 by 60 becomes 60 by 30, with 15 free above and
        // below.
        const QSizeF fitted = QSizeF(_picture.size()).scaled(_box, Qt::KeepAspectRatio);
        const QRectF target(rect.left() + (rect.width() - fitted.width()) / 2,
                            rect.top() + (rect.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(QRectF(canvas.units(target.left()), canvas.units(target.top()),
                                 canvas.units(target.width()), canvas.units(target.height())),
                          _picture);
    }

private:
    QSizeF _box;
    QImage _picture;
};

// A grid of text cells. Columns run from the left, so the first share belongs to the leftmost
// column, unlike the items of RowNode. Cells beyond the number of shares are skipped, and missing
// cells stay blank.
class TableNode : public Node
{
public:
    TableNode(QList<double> shares, QList<TableRow> rows, const QFont &typeface, double lineWidth)
        : _lineWidth(lineWidth)
    {
        // Shares are relative: 3 and 1 become 0.75 and 0.25 of the width. A total of 0 gives
        // columns without width instead of a division by zero.
        const double total = std::accumulate(shares.cbegin(), shares.cend(), 0.0);
        for (double s : shares)
            _shares.append(total > 0 ? s / total : 0);
        for (TableRow &r : rows) {
            Row built;
            built.background = r.background;
            for (const TableCell &cell : std::as_const(r.cells))
                built.cells.push_back({std::make_unique<TextNode>(cell.content, typeface, cell.style),
                                       cell.paddingX, cell.paddingY});
            _rows.push_back(std::move(built));
        }
    }

    double naturalWidth(const Canvas &, double maxWidth) override { return maxWidth; }

    double height(const Canvas &canvas, double width) override
    {
        double total = 0;
        for (Row &r : _rows)
            total += rowHeight(canvas, r, width);
        return total;
    }

    void paint(QPainter &painter, const Canvas &canvas, const QRectF &rect) override
    {
        const auto u = [&](double points) {
            return canvas.units(points);
        };
        const double line = u(_lineWidth);
        double y = rect.top();
        // Collects the top of the table and the bottom of each row, so n rows leave n + 1 edges
        // for the horizontal lines.
        QList<double> edges {rect.top()};
        for (Row &r : _rows) {
            const double h = rowHeight(canvas, r, rect.width());
            if (r.background)
                painter.fillRect(QRectF(u(rect.left()), u(y), u(rect.width()), u(h)), *r.background);
            double x = rect.left();
            for (qsizetype c = 0; c < _shares.size() && c < static_cast<qsizetype>(r.cells.size()); ++c) {
                const double w = _shares[c] * rect.width();
                Cell &cell = r.cells[static_cast<size_t>(c)];
                // The same calculation as in rowHeight(), so the text layout made there is found
                // again. Padding wider than the column leaves 0 and not a negative width.
                const double inner = std::max(0.0, w - 2 * cell.paddingX);
                cell.node->paint(
                    painter, canvas,
                    QRectF(x + cell.paddingX, y + cell.paddingY, inner, cell.node->height(canvas, inner)));
                x += w;
            }
            y += h;
            edges.append(y);
        }

        // The grid comes last, over the row backgrounds. Lines are centred on their edges and
        // reach half a line width further at both ends, which closes the corners; that half lies
        // outside the measured size.
        for (double e : std::as_const(edges))
            painter.fillRect(QRectF(u(rect.left()) - line / 2, u(e) - line / 2, u(rect.width()) + line, line),
                             Qt::black);
        double x = rect.left();
        // One line more than there are columns, for the right side. The check below keeps the last
        // pass from reading past the shares.
        for (qsizetype c = 0; c <= _shares.size(); ++c) {
            painter.fillRect(
                QRectF(u(x) - line / 2, u(rect.top()) - line / 2, line, u(y - rect.top()) + line), Qt::black);
            if (c < _shares.size())
                x += _shares[c] * rect.width();
        }
    }

private:
    struct Cell
    {
        std::unique_ptr<TextNode> node;
        double paddingX;
        double paddingY;
    };
    struct Row
    {
        std::vector<Cell> cells;
        std::optional<QColor> background;
    };

    // The tallest cell, padding included, sets the height of the row. A row without cells has
    // height 0.
    double rowHeight(const Canvas &canvas, Row &r, double width)
    {
        double tallest = 0;
        for (qsizetype c = 0; c < _shares.size() && c < static_cast<qsizetype>(r.cells.size()); ++c) {
            Cell &cell = r.cells[static_cast<size_t>(c)];
            const double inner = std::max(0.0, _shares[c] * width - 2 * cell.paddingX);
            tallest = std::max(tallest, cell.node->height(canvas, inner) + 2 * cell.paddingY);
        }
        return tallest;
    }

    QList<double> _shares;
    std::vector<Row> _rows;
    double _lineWidth;
};

} // namespace

// Wraps the run in a left-to-right isolate and its end mark, so that "-5.00" keeps its minus in
// front within a right-to-left line and the text around it is not reordered.
QString leftToRight(const QString &run)
{
    return QChar(0x2066) + run + QChar(0x2069);
}

QImage fitForPrint(QImage picture, QSizeF box)
{
    // Nothing finer than 300 dpi is worth embedding.
    const QSize most(static_cast<int>(std::ceil(box.width() * 300 / 72)),
                     static_cast<int>(std::ceil(box.height() * 300 / 72)));
    // A box of 72 by 36 points allows 300 by 150 pixels. Larger pictures are reduced within that
    // in proportion; smaller ones are not enlarged.
    if (picture.width() > most.width() || picture.height() > most.height())
        picture = picture.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!picture.hasAlphaChannel())
        return picture;
    // Pages are white: flattened, the PDF needs no transparency mask.
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it has to be filled before the picture is blended over
    // it.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    // Ended explicitly, so that nothing is painting on the image when it is returned.
    painter.end();
    return flat;
}

NodePtr text(QString content, const QFont &typeface, TextStyle style)
{
    return std::make_unique<TextNode>(std::move(content), typeface, style);
}

NodePtr space(double height)
{
    return std::make_unique<SpaceNode>(height, false);
}

// Has an effect where a column gets more height than its content needs, as on a page of fixed
// height.
NodePtr flexibleSpace()
{
    return std::make_unique<SpaceNode>(0, true);
}

NodePtr rule(double thickness, QColor color)
{
    return std::make_unique<RuleNode>(thickness, color);
}

NodePtr column(std::vector<NodePtr> children)
{
    return std::make_unique<ColumnNode>(std::move(children));
}

NodePtr aligned(NodePtr child, Align align)
{
    return std::make_unique<AlignedNode>(std::move(child), align);
}

NodePtr row(std::vector<RowItem> items, double gap)
{
    return std::make_unique<RowNode>(std::move(items), gap);
}

// The empty item in the middle has the only weight and takes the spare width, which pushes the
// other two to the right and left edges.
NodePtr spread(NodePtr right, NodePtr left)
{
    std::vector<RowItem> items;
    items.push_back({std::move(right), 0});
    items.push_back({space(0), 1});
    items.push_back({std::move(left), 0});
    return row(std::move(items));
}

NodePtr box(NodePtr child, BoxStyle style)
{
    return std::make_unique<BoxNode>(std::move(child), std::move(style));
}

NodePtr image(QImage picture, QSizeF box)
{
    return std::make_unique<ImageNode>(std::move(picture), box);
}

NodePtr table(QList<double> columnShares, QList<TableRow> rows, const QFont &typeface, double lineWidth)
{
    return std::make_unique<TableNode>(std::move(columnShares), std::move(rows), typeface, lineWidth);
}

void Document::addPage(Page page)
{
    _pages.push_back(std::move(page));
}

// Each Page becomes one sheet; content taller than a fixed page is not carried over to another.
// Returns false when painting cannot begin, a new page cannot be started or the painter cannot
// finish.
bool Document::render(QPagedPaintDevice &device)
{
    // One point is 1/72 inch, so at 1200 dpi it is about 16.67 device units.
    const Canvas canvas {&device, device.logicalDpiX() / 72.0};
    QPainter painter;
    for (size_t i = 0; i < _pages.size(); ++i) {
        Page &page = _pages[i];
        const double inner = page.width - 2 * page.margin;
        // Without a height the page follows its content: 200.3 points with margins of 10 make a
        // page 221 high.
        const bool fitted = !page.height;
        // Page sizes are whole points; round up so nothing is cut off.
        const double h
            = fitted ? std::ceil(page.content->height(canvas, inner) + 2 * page.margin) : *page.height;
        // ExactMatch keeps a fitted height from being snapped to a standard paper size close to
        // it; a given height may match one within the tolerance.
        const QPageSize size(QSizeF(page.width, h), QPageSize::Point, QString(),
                             fitted ? QPageSize::ExactMatch : QPageSize::FuzzyMatch);
        // Has to be set before the painter begins or newPage() is called, as it applies to the
        // page started next. The device margins are zero because page.margin is applied in the
        // rectangle passed to the content.
        device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        if (i == 0) {
            if (!painter.begin(&device))
                return false;
            // Set once, as the painter stays active across the pages.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        } else if (!device.newPage()) {
            return false;
        }
        page.content->paint(painter, canvas, QRectF(page.margin, page.margin, inner, h - 2 * page.margin));
    }
    // Without pages the painter was not begun and end() returns false, so an empty document is
    // accepted separately.
    return painter.end() || _pages.empty();
}

QByteArray Document::toPdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer while the buffer it writes to still exists, and
        // before the bytes are returned.
        QPdfWriter writer(&buffer);
        render(writer);
    }
    return bytes;
}

} // namespace pdf
