/*
 * Shows one product in a panel whose widgets are built once and refilled for each product. The
 * constructor lays out the header, tiles, cards and history list with empty texts, then
 * setProduct() derives the figures through ProductFigures::of() and writes them into those
 * widgets. Colours come from two places: accents sit in the style sheets of single labels and
 * tiles, while theme colours sit in the panel-wide sheet that render() rebuilds when
 * GlobalColors::watch() calls it. History lines go into ProductHistoryListModel, and HistoryRow
 * paints them from the typed records rather than from the model's display text.
 */
#include "components/product_screen/product_detail_panel.h"

#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/money_text.h"
#include "components/general/plain_label.h"
#include "components/general/scrolling_column.h"
#include "components/general/share_bar.h"
#include "components/general/tx_texts.h"
#include "components/general/user_may.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Formats with a fixed number of decimals and passes the result through isolated(), sign and
// percent mark together. The value is already a percentage, so 25 gives "25%" and not "2500%".
QString percent(double value, int decimals)
{
    // The limit is half of the last shown digit: with one decimal it is 0.05, so -0.04 becomes 0
    // and reads "0.0%". A value beyond the limit, such as -0.06, keeps its sign and reads "-0.1%".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // no "-0.0"
    return isolated(QString::number(value, 'f', decimals) + u'%');
}

// QString::number ignores the locale, so counts show Western digits without group separators:
// 12000 reads "12000".
QString wholeText(qint64 value)
{
    return isolated(QString::number(value));
}

// A text the backend sent, or "-" when it sent none.
QString orDash(const std::optional<QString> &text)
{
    // The word "null" sent as text counts as missing too, as does a text of nothing but spaces.
    // The comparison with "null" is exact, so other spellings pass as real text.
    if (!text || text->trimmed().isEmpty() || *text == u"null"_s)
        return u"-"_s;
    // Trimming serves the test above alone; the text goes out with the spaces it came with.
    return *text;
}

// Puts a date text on one line, so that a line break in the stored value can't make its row
// taller. A missing date becomes "-" through orDash().
QString dateLine(const std::optional<QString> &date)
{
    QString shown = orDash(date);
    // The pair has to go first: replaced one by one, "\r\n" would leave two spaces instead of one.
    shown.replace(u"\r\n"_s, u" "_s);
    shown.replace(u'\n', u' ');
    shown.replace(u'\r', u' ');
    return shown;
}

// Takes the first character as a reader sees it, not the first UTF-16 unit. A letter followed by a
// combining mark has its boundary at 2, so both units are kept; name.left(1) would drop the mark,
// or cut a surrogate pair in half.
QString firstCharacter(const QString &name)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    // Without a boundary to move to, as in an empty name, the result is -1 and left(1) gives what
    // there is, here an empty text.
    return end > 0 ? name.left(end) : name.left(1);
}

// One line of plain text, cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        // The Ignored width keeps a long name from widening the panel: the label takes what the
        // layout gives it and elide() cuts the text to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setProperty("fullText", text);
        // Read whole, so cutting it to the width changes no name.
        setAccessibleName(text);
        setText(text);
    }

protected:
    // The room for the text changed, so the cut is made again from the full text. A label that
    // grows gets its hidden letters back.
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    // A new font or style sheet changes the width of the letters without any resize, so the cut
    // has to be measured again here as well.
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            elide();
    }

public:
    // Replaces the full text and keeps the "fullText" property and the accessible name in step
    // with it. Use this instead of setText(), whose text would be overwritten from m_full at the
    // next elide(). An equal text needs no work, because resizes and font changes have kept its
    // cut up to date.
    void setFullText(const QString &text)
    {
        if (text == m_full)
            return;
        m_full = text;
        setProperty("fullText", text);
        setAccessibleName(text);
        elide();
    }

private:
    // Cuts m_full to the inner width, held at 0 or more in case margins leave no room. Setting the
    // text only when it differs avoids a needless layout request, which matters because this runs
    // inside resizeEvent().
    void elide()
    {
        const QString shown
            = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, contentsRect().width()));
        if (shown != text())
            setText(shown);
    }

    // The uncut text. QLabel::text() holds the shortened one, from which the full name could not
    // be restored.
    QString m_full;
};

} // namespace

// Derives everything from the four stored numbers. Price 80 and cost 60 give a unit profit of 20
// and a margin of 25; price 50 and cost 60 give -10 and -20, so a loss stays negative.
ProductFigures ProductFigures::of(const Product &product)
{
    ProductFigures f;
    f.price = product.productPrice.value_or(0);
    f.cost = product.productCost.value_or(0);
    f.unitProfit = f.price - f.cost;
    // The test for a price above 0 keeps a free or unpriced product from dividing by zero.
    f.margin = f.price > 0 ? (f.price - f.cost) / f.price * 100 : 0;
    f.stock = product.productQuota.value_or(0);
    f.sold = product.productSales.value_or(0);
    const qint64 moved = f.stock + f.sold;
    // Stock 5 and sold 15 give 15 / 20 = 0.75; the casts matter, since whole-number division would
    // give 0. A negative stock can push the share past 1: stock -5 and sold 15 give 1.5. A sum of
    // 0 or less gives 0.
    f.soldRatio = moved >= 1 ? double(f.sold) / double(moved) : 0;
    return f;
}

// The zero test comes first, and amber takes what is left: 1 to 9, and also negative stock, so -3
// is amber and not red.
QColor ProductDetailPanel::stockColor(std::optional<qint64> stock)
{
    const qint64 s = stock.value_or(0);
    if (s == 0)
        return GlobalColors::error;
    if (s >= 10)
        return GlobalColors::success;
    return GlobalColors::warning;
}

// Builds the widgets with empty texts and leaves the values to setProduct() at the end, so the
// first product and later ones take the same path. Widgets created without a parent get one when
// their layout is attached to a card or to the panel.
ProductDetailPanel::ProductDetailPanel(const Product &product, std::function<void()> onClose,
                                       std::function<void()> onEdit, std::function<void()> onDelete,
                                       QWidget *parent)
    : QFrame(parent)
    , m_product(product)
    , m_onClose(std::move(onClose))
    , m_onEdit(std::move(onEdit))
    , m_onDelete(std::move(onDelete))
{
    setObjectName(u"productDetailPanel"_s);
    // Children inherit this direction, so rows start at the right. HistoryRow sees it through
    // option.direction and mirrors its painting by it.
    setLayoutDirection(Qt::RightToLeft);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: initial, name, category and code, close.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 16, 12);
    headerRow->setSpacing(12);
    m_badge = plainLabel(QString(), header);
    m_badge->setObjectName(u"nameBadge"_s);
    m_badge->setFixedSize(46, 46);
    m_badge->setAlignment(Qt::AlignCenter);
    // A widget's own style sheet wins over an inherited one, so these colours survive the general
    // QLabel colour that render() sets on the panel. The coloured values further down rely on the
    // same rule.
    m_badge->setStyleSheet(u"background:%1;color:%2;border-radius:12px;font-size:20px;font-weight:700;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.16)), css(GlobalColors::primaryLight)));
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Kept in a QLabel pointer because ElidedLabel is local to this source. setProduct() casts
    // m_name and m_sub back with static_cast, so both must stay ElidedLabels.
    m_name = new ElidedLabel(QString(), header);
    m_name->setObjectName(u"productName"_s);
    m_name->setStyleSheet(u"font-size:16px;font-weight:700;"_s);
    m_sub = new ElidedLabel(QString(), header);
    m_sub->setObjectName(u"productSubtitle"_s);
    m_sub->setProperty("role", u"secondary"_s);
    titles->addWidget(m_name);
    titles->addWidget(m_sub);
    headerRow->addLayout(titles, 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(u"panelClose"_s);
    m_close->setAccessibleName(u"إغلاق"_s);
    m_close->setToolTip(u"إغلاق"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedSize(34, 34);
    m_close->setIconSize(QSize(18, 18));
    // The callback may be empty, and calling an empty std::function throws, hence the test here
    // and in the two other buttons.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    headerRow->addWidget(m_close, 0, Qt::AlignTop);
    outer->addWidget(header);
    auto *headRule = new QFrame(this);
    headRule->setProperty("role", u"rule"_s);
    headRule->setFixedHeight(1);
    m_rules.append(headRule);
    outer->addWidget(headRule);

    const ScrollingColumn scrolling = scrollingColumn(this, {}, u"panelBody"_s, {16, 14, 16, 16}, 12);
    m_scroll = scrolling.scroll;
    QWidget *body = scrolling.body;
    QVBoxLayout *column = scrolling.column;
    m_scroll->setWidget(body);
    outer->addWidget(m_scroll, 1);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The colour given here is a first one for the stock tile, which setProduct() recolours for
    // each product. The other two tiles keep theirs.
    m_stockTile = miniStat(u"stockTile"_s, u"مخزون"_s, stockColor(m_product.productQuota));
    m_soldTile = miniStat(u"soldTile"_s, u"مبيع"_s, GlobalColors::success);
    m_marginTile = miniStat(u"marginTile"_s, u"هامش"_s, GlobalColors::primaryLight);
    for (const Tile &t : {m_stockTile, m_soldTile, m_marginTile})
        tiles->addWidget(t.frame);
    column->addLayout(tiles);

    QVBoxLayout *prices = nullptr;
    column->addWidget(sectionCard(u"payments"_s, u"الأسعار والتكاليف"_s, &prices));
    m_price = detRow(prices, u"priceValue"_s, u"سعر البيع"_s, GlobalColors::success, true);
    m_cost = detRow(prices, u"costValue"_s, u"التكلفة"_s, GlobalColors::error);
    m_unitProfit = detRow(prices, u"unitProfitValue"_s, u"ربح الوحدة"_s, GlobalColors::primaryLight);
    m_margin = detRow(prices, u"marginValue"_s, u"هامش الربح"_s, GlobalColors::primaryLight);
    auto *priceRule = new QFrame;
    priceRule->setProperty("role", u"rule"_s);
    priceRule->setFixedHeight(1);
    m_rules.append(priceRule);
    prices->addWidget(priceRule);
    m_revenue = detRow(prices, u"revenueValue"_s, u"إجمالي الإيراد"_s, GlobalColors::success, true);
    m_profit = detRow(prices, u"profitValue"_s, u"إجمالي الأرباح"_s, GlobalColors::primaryLight, true);

    QVBoxLayout *stock = nullptr;
    column->addWidget(sectionCard(u"warehouse"_s, u"المخزون"_s, &stock));
    auto *counts = new QHBoxLayout;
    m_available = plainLabel(QString());
    m_available->setObjectName(u"availableLabel"_s);
    m_soldCount = plainLabel(QString());
    m_soldCount->setObjectName(u"soldLabel"_s);
    m_soldCount->setStyleSheet(u"color:%1;font-size:13px;font-weight:700;"_s.arg(css(GlobalColors::success)));
    counts->addWidget(m_available);
    counts->addStretch(1);
    counts->addWidget(m_soldCount);
    stock->addLayout(counts);
    // The share of the stock that was sold, green on the card colour.
    auto *bar = new ShareBar(0, 10, GlobalColors::success, QColor(), nullptr);
    bar->setObjectName(u"soldBar"_s);
    // Held as a QWidget but cast back to ShareBar in setProduct() and render(), so nothing else
    // may be stored here. The bar gets its track colour in render(), as it depends on the theme.
    m_bar = bar;
    stock->addWidget(bar);
    m_ratio = plainLabel(QString());
    m_ratio->setObjectName(u"ratioLabel"_s);
    m_ratio->setProperty("role", u"secondary"_s);
    m_secondary.append(m_ratio);
    stock->addWidget(m_ratio);

    QVBoxLayout *dates = nullptr;
    column->addWidget(sectionCard(u"calendar_today"_s, u"التواريخ"_s, &dates));
    // An invalid colour tells detRow() to name none, so the dates take the theme's text colour
    // from the panel sheet.
    m_created = detRow(dates, u"createdValue"_s, u"تاريخ الإضافة"_s, QColor());
    m_modified = detRow(dates, u"modifiedValue"_s, u"آخر تعديل"_s, QColor());

    // Edit and delete: changing or deleting a product needs the key; they show while it is held.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_edit = new QPushButton(u"تعديل"_s);
    m_edit->setObjectName(u"panelEdit"_s);
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setIcon(Icons::materialIcon(u"edit"_s, GlobalColors::primaryLight, 18));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_onEdit)
            m_onEdit();
    });
    buttons->addWidget(m_edit, 1);
    m_delete = new QPushButton(u"حذف"_s);
    m_delete->setObjectName(u"panelDelete"_s);
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setIcon(Icons::materialIcon(u"delete"_s, GlobalColors::error, 18));
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
    buttons->addWidget(m_delete, 1);
    column->addLayout(buttons);

    QVBoxLayout *history = nullptr;
    QFrame *historyCard = sectionCard(u"history"_s, QString(), &history);
    // sectionCard() hands back the card but not its title label, so the label is looked up by the
    // name it was given there. The lookup has to come before the rename below. It searches this
    // card alone, so equal names in other cards don't matter.
    m_historyTitle = historyCard->findChild<QLabel *>(u"cardTitle"_s);
    m_historyTitle->setObjectName(u"historyTitle"_s);
    column->addWidget(historyCard);
    m_noHistory = plainLabel(u"لا يوجد سجل معاملات"_s);
    m_noHistory->setObjectName(u"noHistory"_s);
    m_noHistory->setAlignment(Qt::AlignCenter);
    m_noHistory->setProperty("role", u"secondary"_s);
    m_noHistory->setContentsMargins(0, 10, 0, 10);
    m_secondary.append(m_noHistory);
    history->addWidget(m_noHistory);
    m_history = new QListView;
    m_history->setObjectName(u"historyList"_s);
    // A view does not take ownership of its model or delegate, so both get the list as parent and
    // are deleted with it. The model starts empty and is filled by setProduct().
    m_historyModel = new ProductHistoryListModel({}, m_history);
    m_history->setModel(m_historyModel);
    m_history->setItemDelegate(new HistoryRow(m_history));
    // Each row has the same sizeHint(), which lets the view measure one row instead of all of
    // them.
    m_history->setUniformItemSizes(true);
    m_history->setSelectionMode(QAbstractItemView::NoSelection);
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setFrameShape(QFrame::NoFrame);
    // The list never scrolls by itself: setProduct() makes it tall enough for all lines, and the
    // panel's own scroll area moves it.
    m_history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_history->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_history->viewport()->setAutoFillBackground(false);
    history->addWidget(m_history);
    column->addStretch(1);

    // Needs all the widgets above, since it writes to them without null checks.
    setProduct(product);
    // Registered last because render() uses m_close and m_bar without checking them.
    GlobalColors::watch(this, [this] { render(); });
}

// Refills the existing widgets from the record, replacing the stored copy first so that product()
// matches what is shown. Besides the texts, this sets which buttons are offered and how tall the
// history list is.
void ProductDetailPanel::setProduct(const Product &product)
{
    m_product = product;
    const ProductFigures f = ProductFigures::of(m_product);
    const QColor stockColour = stockColor(m_product.productQuota);

    const QString name = m_product.productName.value_or(QString());
    // A product without a name shows an Arabic question mark in the badge.
    m_badge->setText(name.isEmpty() ? u"؟"_s : firstCharacter(name));
    static_cast<ElidedLabel *>(m_name)->setFullText(name);
    static_cast<ElidedLabel *>(m_sub)->setFullText(orDash(m_product.productCategory) + u"  ·  "_s
                                                   + orDash(m_product.productCode));

    colourTile(m_stockTile, stockColour);
    m_stockTile.value->setText(wholeText(f.stock));
    m_soldTile.value->setText(wholeText(f.sold));
    // The tile has little room and shows one decimal, while the price card shows two: a margin of
    // 33.333 reads "33.3%" here and "33.33%" there.
    m_marginTile.value->setText(percent(f.margin, 1));

    m_price->setText(Money::shop(f.price));
    m_cost->setText(Money::shop(f.cost));
    m_unitProfit->setText(Money::shop(f.unitProfit));
    m_margin->setText(percent(f.margin, 2));
    // Revenue and profit are taken as stored, not worked out from price and sold count. A missing
    // one shows a plain 0 with the currency symbol.
    const auto moneyOrZero = [](const std::optional<double> &v) {
        return v ? Money::shop(*v) : Money::withSymbol(u"0"_s, Money::symbol());
    };
    m_revenue->setText(moneyOrZero(m_product.productRevenue));
    m_profit->setText(moneyOrZero(m_product.productProfit));

    m_available->setText(u"متاح: "_s + wholeText(f.stock));
    m_available->setStyleSheet(u"color:%1;font-size:13px;font-weight:700;"_s.arg(css(stockColour)));
    m_soldCount->setText(u"مباع: "_s + wholeText(f.sold));
    static_cast<ShareBar *>(m_bar)->setShare(f.soldRatio);
    // The share is a fraction and percent() expects hundredths, so 0.75 is passed as 75 and reads
    // "75%".
    m_ratio->setText(u"نسبة المبيعات: "_s + percent(f.soldRatio * 100, 0));

    m_created->setText(dateLine(m_product.productDateCreated));
    m_modified->setText(dateLine(m_product.productDateModified));

    // The key is asked for on each call, so the buttons follow the user's rights as they were when
    // the product was last set.
    const bool mayChange = userMay(u"products_edit"_s);
    m_edit->setVisible(mayChange);
    m_delete->setVisible(mayChange && f.sold == 0);

    const QList<ProductHistroyModel> lines = m_product.history.value_or(QList<ProductHistroyModel>());
    m_historyTitle->setText(u"سجل المعاملات ("_s + QString::number(lines.size()) + u")"_s);
    m_noHistory->setVisible(lines.isEmpty());
    m_history->setVisible(!lines.isEmpty());
    // Each line takes 56 + 6 = 62 pixels, so three lines need 186. This has to agree with
    // HistoryRow::sizeHint(): with the scroll bars off, a smaller height would hide the last
    // lines.
    m_history->setFixedHeight(int(lines.size()) * (HistoryRow::rowHeight + HistoryRow::gap));
    m_historyModel->setLines(lines);
    // Starts each product at the top instead of where the previous one had been scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
}

// Asks isHidden() and not isVisible(): it reports what setProduct() chose for the button itself,
// so the answer is right even while the panel is not on screen.
QPushButton *ProductDetailPanel::editButton() const
{
    return m_edit->isHidden() ? nullptr : m_edit;
}

// Follows the visibility set by setProduct(), which asks for both the key and a sold count of 0.
QPushButton *ProductDetailPanel::deleteButton() const
{
    return m_delete->isHidden() ? nullptr : m_delete;
}

// The list object exists either way; null means that setProduct() hid it because there were no
// lines.
QListView *ProductDetailPanel::historyView() const
{
    return m_history->isHidden() ? nullptr : m_history;
}

// Builds a tile with its value over its caption. The object name must be set before colourTile()
// runs, because the tile's style sheet selects the frame by that name.
ProductDetailPanel::Tile ProductDetailPanel::miniStat(const QString &name, const QString &caption,
                                                      const QColor &colour)
{
    Tile t;
    t.frame = new QFrame;
    t.frame->setObjectName(name);
    auto *col = new QVBoxLayout(t.frame);
    col->setContentsMargins(6, 10, 6, 8);
    col->setSpacing(0);
    t.value = plainLabel(QString(), t.frame);
    t.value->setObjectName(name + u"Value"_s);
    t.value->setAlignment(Qt::AlignCenter);
    t.caption = plainLabel(caption, t.frame);
    t.caption->setAlignment(Qt::AlignCenter);
    col->addWidget(t.value);
    col->addWidget(t.caption);
    colourTile(t, colour);
    return t;
}

// Tints the frame, value and caption in one colour, and remembers it in the frame's "tileColour"
// property. A new tile has no such property, which reads as an invalid colour, so the first valid
// colour is applied.
void ProductDetailPanel::colourTile(const Tile &t, const QColor &colour)
{
    // Set again only for another colour: a style sheet set anew polishes the tile again.
    if (t.frame->property("tileColour").value<QColor>() == colour)
        return;
    t.frame->setProperty("tileColour", colour);
    // The rule names the frame by its id because a QLabel is a QFrame too: without the selector,
    // the border and background would also reach the two labels inside.
    t.frame->setStyleSheet(u"#%1{background:%2;border:1px solid %3;border-radius:12px;}"_s.arg(
        t.frame->objectName(), css(GlobalColors::withOpacity(colour, 0.10)),
        css(GlobalColors::withOpacity(colour, 0.28))));
    t.value->setStyleSheet(
        u"color:%1;font-size:18px;font-weight:700;background:transparent;border:none;"_s.arg(css(colour)));
    t.caption->setStyleSheet(
        u"color:%1;font-size:11px;background:transparent;border:none;"_s.arg(css(colour)));
}

// Makes a titled card and hands out, through body, the layout its rows go into; body must not be
// null. The "role" properties are what the panel sheet in render() matches, so the card has no
// theme colours of its own.
QFrame *ProductDetailPanel::sectionCard(const QString &icon, const QString &title, QVBoxLayout **body)
{
    auto *card = new QFrame;
    card->setProperty("role", u"card"_s);
    m_cards.append(card);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *iconLabel = new QLabel(card);
    // Drawn once in the accent colour; render() does not draw it again when the theme changes.
    iconLabel->setPixmap(Icons::material(icon, GlobalColors::primaryLight, 18));
    iconLabel->setFixedSize(18, 18);
    auto *titleLabel = plainLabel(title, card);
    titleLabel->setObjectName(u"cardTitle"_s);
    titleLabel->setStyleSheet(u"font-size:13px;font-weight:700;"_s);
    head->addWidget(iconLabel);
    head->addWidget(titleLabel, 1);
    col->addLayout(head);
    auto *rule = new QFrame(card);
    rule->setProperty("role", u"rule"_s);
    rule->setFixedHeight(1);
    m_rules.append(rule);
    col->addWidget(rule);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(7);
    col->addLayout(inner);
    *body = inner;
    return card;
}

// Adds a row with the label at the start and the value at the end, and returns the value label for
// setProduct() to fill. The caption takes its look from the "secondary" role, the value from its
// own sheet.
QLabel *ProductDetailPanel::detRow(QVBoxLayout *body, const QString &name, const QString &label,
                                   const QColor &colour, bool bold)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *l = plainLabel(label);
    l->setProperty("role", u"secondary"_s);
    m_secondary.append(l);
    auto *v = plainLabel(QString());
    v->setObjectName(name);
    v->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QString style = u"font-size:13px;"_s;
    // Without a colour in its own sheet the value falls back to the panel's text colour and so
    // follows the theme.
    if (colour.isValid())
        style += u"color:%1;"_s.arg(css(colour));
    if (bold)
        style += u"font-weight:700;"_s;
    v->setStyleSheet(style);
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(v);
    body->addLayout(row);
    return v;
}

// Applies all that depends on the theme and leaves the product's values alone, so it can run at
// any time after construction.
void ProductDetailPanel::render()
{
    const QColor surface = GlobalColors::surface(this), card = GlobalColors::card(this);
    const QColor border = GlobalColors::border(this), text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    // The first arg() call fills %1 to %9 and the second fills %10 to %12, the lowest numbers then
    // left. A new colour must keep that order, or later ones land in the wrong rules. Colours used
    // in several places, such as %5 for borders, rules and the scroll handle, are passed once.
    setStyleSheet(
        u"#productDetailPanel{background:%1;border:none;border-right:1px solid %5;}"
        u"#productDetailPanel QLabel{color:%2;background:transparent;}"
        u"#productDetailPanel QLabel[role=\"secondary\"]{color:%3;font-size:12px;}"
        u"#productDetailPanel QFrame[role=\"card\"]{background:%4;border:1px solid %5;border-radius:14px;}"
        u"#productDetailPanel QFrame[role=\"rule\"]{background:%5;border:none;}"
        u"#productDetailPanel QScrollArea, #panelBody{background:transparent;}"
        u"#panelEdit{background:%6;color:%7;border:1px solid %8;border-radius:10px;padding:8px "
        u"12px;font-weight:700;}"
        u"#panelEdit:hover{background:%8;}"
        u"#panelDelete{background:%9;color:%10;border:1px solid %11;border-radius:10px;padding:8px "
        u"12px;font-weight:700;}"
        u"#panelDelete:hover{background:%11;}"
        u"#panelClose{background:%12;border:none;border-radius:10px;}"
        u"#panelClose:hover{background:%5;}"
        u"#productDetailPanel QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
        u"#productDetailPanel QScrollBar::handle:vertical{background:%5;border-radius:2px;min-height:30px;}"
        u"#productDetailPanel QScrollBar::add-line, #productDetailPanel QScrollBar::sub-line{height:0;}"
        u"#productDetailPanel QScrollBar::add-page, #productDetailPanel QScrollBar::sub-page{background:transparent;}"_s
            .arg(css(surface), css(text), css(secondary), css(card), css(border),
                 css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.12)),
                 css(GlobalColors::primaryLight),
                 css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.30)),
                 css(GlobalColors::withOpacity(GlobalColors::error, 0.12)))
            .arg(css(GlobalColors::error), css(GlobalColors::withOpacity(GlobalColors::error, 0.30)),
                 css(card)));
    // An icon is a finished picture that a style sheet can't recolour, so it is made again in the
    // theme's secondary colour.
    m_close->setIcon(Icons::materialIcon(u"close"_s, secondary, 18));
    static_cast<ShareBar *>(m_bar)->setTrack(GlobalColors::isDark(this) ? surface : border);
    // The rows read their colours while painting, so a repaint is enough to bring them to the new
    // theme.
    if (m_history)
        m_history->viewport()->update();
}

// History list.

ProductHistoryListModel::ProductHistoryListModel(QList<ProductHistroyModel> lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_lines(std::move(lines))
{ }

// Replaces all lines within a model reset, so the view drops what it knew of the old rows before
// it asks for new ones. References obtained from line() don't outlive this call.
void ProductHistoryListModel::setLines(QList<ProductHistroyModel> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

// A flat list has rows under the invalid root index alone; a valid parent is a line, and lines
// have no children.
int ProductHistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

// Gives a line as a single text for display and accessibility. HistoryRow does not paint this
// text; it reads the record through line().
QVariant ProductHistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const ProductHistroyModel &line = m_lines.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return line.typeAR() + u" "_s + HistoryRow::dateText(line) + u" ×"_s + HistoryRow::quantityText(line)
            + u" "_s + HistoryRow::totalText(line);
    return {};
}

QColor HistoryRow::typeColor(const QString &type, const QWidget *context)
{
    return TxTexts::typeColor(type, context, 0);
}

QString HistoryRow::iconName(const QString &type)
{
    return TxTexts::typeIcon(type, 0, {.inventoryReturn = u"assignment_return"_s});
}

// The length test also catches the word "null", which has 4 characters and so becomes "-". A
// 19-character date and time keeps its first 10.
QString HistoryRow::dateText(const ProductHistroyModel &line)
{
    const QString date = line.transactionDateCreated.value_or(QString());
    return date.size() < 10 ? u"-"_s : date.left(10);
}

// The multiplication sign is part of the result, so a missing quantity reads "×-".
QString HistoryRow::quantityText(const ProductHistroyModel &line)
{
    return u"×"_s + orDash(line.itemQuantity);
}

// The stored text goes out unchanged, without rounding or a currency symbol.
QString HistoryRow::totalText(const ProductHistroyModel &line)
{
    return orDash(line.itemTotalPrice);
}

// The height counts, 56 for the box and 6 for the space below it, and must stay the same for all
// rows while the list uses uniform item sizes.
QSize HistoryRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(200, rowHeight + gap);
}

// Paints a line straight from its record: a tinted box, then the icon, then two rows of text.
// Sides are chosen from option.direction, so the same code serves both reading directions.
void HistoryRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The record is reached through the concrete model, so with a proxy model in between nothing
    // would be painted.
    const auto *model = qobject_cast<const ProductHistoryListModel *>(index.model());
    if (!model)
        return;
    const ProductHistroyModel &line = model->line(index.row());
    const QWidget *context = option.widget;
    const QColor colour = typeColor(line.transactionType, context);
    const bool rtl = option.direction == Qt::RightToLeft;

    // The view uses one painter for all rows, so pen, brush, fonts and render hint must be put
    // back; a return added below has to call restore() first.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The gap comes off the bottom, then half a pixel off each side so that the 1-pixel outline
    // falls on whole pixels and stays sharp. An item of 300 by 62 at the origin gives a box from
    // 0.5 to 299.5 across and 0.5 to 55.5 down.
    const QRectF box = QRectF(option.rect.adjusted(0, 0, 0, -gap)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(GlobalColors::withOpacity(colour, 0.30), 1));
    painter->setBrush(GlobalColors::withOpacity(colour, 0.08));
    painter->drawRoundedRect(box, 10, 10);

    // Icon in a tinted square at the start.
    const int iconBox = 34;
    QRectF iconRect(0, box.center().y() - iconBox / 2.0, iconBox, iconBox);
    // In that box the icon square starts at 10.5 from left to right, and at 299.5 - 10 - 34 =
    // 255.5 from right to left.
    iconRect.moveLeft(rtl ? box.right() - 10 - iconBox : box.left() + 10);
    painter->setPen(Qt::NoPen);
    painter->setBrush(GlobalColors::withOpacity(colour, 0.16));
    painter->drawRoundedRect(iconRect, 9, 9);
    const QPixmap icon = Icons::material(iconName(line.transactionType), colour, 18);
    // The icon is 18 wide, so moving back 9 from the centre of the square centres it.
    painter->drawPixmap(QPointF(iconRect.center().x() - 9, iconRect.center().y() - 9), icon);

    // Texts: type and date at the start, quantity and total at the end.
    const qreal inner = 10 + iconBox + 10;
    // Leaves out the icon with its margins, 10 + 34 + 10 = 54, on the start side and 10 on the
    // other. In the same box the texts run from 54.5 to 289.5, or mirrored from 10.5 to 245.5.
    QRectF startRect = box.adjusted(rtl ? 10 : inner, 7, rtl ? -inner : -10, -7);
    QFont strong = option.font;
    strong.setPixelSize(13);
    strong.setBold(true);
    QFont small = option.font;
    small.setPixelSize(11);
    small.setBold(false);
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight);
    // The text area is split into two equal rows: 7.5 to 48.5 is 41 high, so each gets 20.5.
    const qreal half = startRect.height() / 2;
    QRectF top = startRect;
    top.setHeight(half);
    QRectF bottom = startRect;
    bottom.setTop(startRect.top() + half);

    const QColor secondary = GlobalColors::textSecondary(context);
    painter->setFont(strong);
    painter->setPen(colour);
    painter->drawText(top, start | Qt::AlignVCenter, line.typeAR());
    painter->setPen(GlobalColors::primaryLight);
    // Shares its rectangle with the type label and is set apart from it by alignment alone; the
    // date and total below do the same.
    painter->drawText(top, end | Qt::AlignVCenter, isolated(quantityText(line)));
    painter->setFont(small);
    painter->setPen(secondary);
    painter->drawText(bottom, start | Qt::AlignVCenter, isolated(dateText(line)));
    painter->drawText(bottom, end | Qt::AlignVCenter, isolated(totalText(line)));
    painter->restore();
}
