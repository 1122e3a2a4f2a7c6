/*
 * Builds the products page and keeps it in step with its cubit. User actions go to the cubit,
 * whose changed signal leads to onState and then to render, which refreshes the top bar, cards,
 * toolbar, chips and table from the cubit's values. The product in the side panel is held here
 * instead, in m_shown, and changes through setShown, which has showPanel open, refill or close the
 * panel. Buttons tied to a user right can be null and are tested before use.
 */
#include "screens/products/products.h"

#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "components/general/chip_row.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/money_text.h"
#include "components/general/my_toast.h"
#include "components/general/page_body.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/progress_arc.h"
#include "components/general/search_box.h"
#include "components/general/summary_strip.h"
#include "components/general/user_may.h"
#include "components/product_screen/add_edit_dialog.h"
#include "components/product_screen/excel_sheet.h"
#include "components/product_screen/product_detail_panel.h"
#include "models/json_rules.h"
#include "screens/products/products_table.h"
#include "services/excel/excel_service.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int panelWidth = 370;

// Collects the titles of the categories typed "products", in the model's order. Without a loaded
// model the list is empty, and a category with no title gives an empty string.
QStringList productCategories()
{
    QStringList titles;
    const auto &model = std::as_const(AppGlobals::productsModel);
    if (!model)
        return titles;
    for (const CategoryModel &c : model->categories)
        if (c.categoryType && *c.categoryType == u"products"_s)
            titles.append(c.categoryTitle.value_or(QString()));
    return titles;
}

// The key is what the cubit sorts by; the label appears in the menu and on the sort button.
struct SortEntry
{
    QString key;
    QString label;
    QString icon;
};

// Built on the first call and shared afterwards. A key must also be among ProductsCubit::sortKeys,
// or choosing its entry does nothing.
const QList<SortEntry> &sortEntries()
{
    static const QList<SortEntry> entries {
        {u"newest"_s, u"الأحدث"_s, u"new_releases"_s},
        {u"oldest"_s, u"الأقدم"_s, u"history"_s},
        {u"most_sold"_s, u"الأكثر مبيعاً"_s, u"trending_up"_s},
        {u"least_sold"_s, u"الأقل مبيعاً"_s, u"trending_down"_s},
        {u"most_stock"_s, u"أعلى مخزون"_s, u"inventory_2"_s},
        {u"least_stock"_s, u"أقل مخزون"_s, u"warning_amber"_s},
        {u"high_price"_s, u"أعلى سعر"_s, u"arrow_upward"_s},
        {u"low_price"_s, u"أقل سعر"_s, u"arrow_downward"_s},
        {u"most_profit"_s, u"أعلى ربح"_s, u"monetization_on"_s},
    };
    return entries;
}

} // namespace

// --- Page ---------------------------------------------------------------------------------------

ProductsScreen2::ProductsScreen2(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body, &ProductsCubit::fetchProducts)
{
    setObjectName(u"productsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    // Taken before the build methods run, since buildToolbar binds the search box to a controller
    // inside the cubit.
    m_cubit = m_skeleton.holder();

    auto *row = pageBody<QHBoxLayout>(this, m_body);

    auto *main = new QWidget(m_body);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto *content = new QWidget(main);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 16, 20, 16);
    contentColumn->setSpacing(14);
    contentColumn->addWidget(buildCards());
    contentColumn->addWidget(buildToolbar());

    // Through these hooks the table asks the page for the shown product and the edit right at the
    // time of the call, and hands back taps, checks, edits and removals.
    ProductRowHooks hooks;
    hooks.shown = [this] {
        return m_shown.get();
    };
    hooks.mayEdit = [] {
        return userMay(u"products_edit"_s);
    };
    hooks.tap = [this](const Product &p) {
        toggleShown(p);
    };
    hooks.check = [this](const Product &p) {
        m_cubit->onCheck(p);
    };
    hooks.edit = [this](const Product &p) {
        openEdit(p);
    };
    hooks.remove = [this](const Product &p) {
        openDelete(p);
    };
    m_table = new ProductsTable(m_cubit, std::move(hooks), content);
    connect(m_table, &ProductsTable::checkAllRequested, this, [this] { m_cubit->onCheckAll(); });
    contentColumn->addWidget(m_table, 1);
    column->addWidget(content, 1);
    row->addWidget(main, 1);

    // The side panel at the end side, 370 px wide while a product is shown.
    m_panelRegion = new SidePanelSlot(m_body, u"panelRegion"_s, {.width = panelWidth, .durationMs = 300});
    row->addWidget(m_panelRegion);
    // m_shown is tested again when the slide ends, because another product may have been picked
    // while the panel was closing; its panel must then stay.
    connect(m_panelRegion, &SidePanelSlot::slid, this, [this] {
        // A closed panel goes once it has slid away.
        if (!m_shown && m_panel) {
            m_panel->deleteLater();
            m_panel = nullptr;
        }
    });

    fadeInPage(m_body, 420);

    // Connected after all parts are built, since onState renders every one of them.
    connect(m_cubit, &StateHolder::changed, this, &ProductsScreen2::onState);
    GlobalColors::watch(this, [this] { applyTheme(); });
}

ProductsScreen2::~ProductsScreen2()
{
    // The skeleton takes the body before the holder and the record the panel shows.
}

QWidget *ProductsScreen2::buildTopBar()
{
    m_topBar = new PageTopBar(m_body, u"المنتجات"_s, u"inventory_2"_s);
    m_topBar->addSpacingAfterTitle(6);
    m_badge = new QLabel;
    m_badge->setObjectName(u"selectionBadge"_s);
    m_badge->setFixedHeight(30);
    m_topBar->addAfterTitle(m_badge);
    // The last argument names the right this button needs. Without a button there is nothing to
    // connect, and renderTopBar makes the same test.
    m_bulkDelete = m_topBar->addActionAfterTitle(u"bulkDelete"_s, u"حذف المحددة"_s, u"delete_sweep"_s,
                                                 GlobalColors::error, PageTopBar::filled, u"products_edit"_s);
    if (m_bulkDelete)
        connect(m_bulkDelete, &QPushButton::clicked, this, [this] {
            if (m_cubit->selectedProducts().isEmpty())
                return;
            // The callback closes the side panel, as the product it shows may be among those
            // deleted.
            confirmBulkDelete(this, m_cubit, [this] { setShown(nullptr); });
        });

    m_refresh = m_topBar->addAction(u"refresh"_s, u"تحديث"_s, u"refresh"_s, GlobalColors::primaryLight,
                                    PageTopBar::tinted);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_cubit->fetchProducts(); });
    m_export = m_topBar->addAction(u"export"_s, u"منتجات الى إكسل"_s, u"table_chart"_s, GlobalColors::info,
                                   PageTopBar::tinted, u"products_add"_s);
    // Import and add name no right of their own: they are made only when the export button was, so
    // "products_add" governs all three.
    if (m_export) {
        connect(m_export, &QPushButton::clicked, this, [this] {
            // Exports the checked products alone; with none checked, a click does nothing.
            if (!m_cubit->selectedProducts().isEmpty())
                ExcelService::exportProducts(m_cubit->selectedRecords());
        });
        m_import = m_topBar->addAction(u"import"_s, u"منتجات من إكسل"_s, u"upload_file"_s,
                                       GlobalColors::primaryLight, PageTopBar::filled);
        connect(m_import, &QPushButton::clicked, this, [this] { showBulkImportSheet(this, m_cubit); });
        m_add = m_topBar->addAction(u"add"_s, u"إضافة منتج"_s, u"add"_s, GlobalColors::success,
                                    PageTopBar::filled);
        connect(m_add, &QPushButton::clicked, this, [this] { showAddEditDialog(this, m_cubit, false); });
    }
    return m_topBar;
}

QWidget *ProductsScreen2::buildCards()
{
    // The order of these five cards is the order of the figures in renderCards, which pairs them
    // by index.
    m_strip = new SummaryStrip(m_body,
                               {{u"إجمالي المنتجات"_s, u"inventory_2"_s},
                                {u"إجمالي الإيرادات"_s, u"account_balance_wallet"_s},
                                {u"صافي الأرباح"_s, u"trending_up"_s},
                                {u"المخزون المتاح"_s, u"warehouse"_s},
                                {u"مخزون منخفض"_s, u"warning_amber"_s}},
                               {.tile = 42, .tileRadius = 11, .tileTint = 0.14, .narrowWidth = 210});
    return m_strip;
}

QWidget *ProductsScreen2::buildToolbar()
{
    auto *bar = new QWidget(m_body);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    // The search text lives in the cubit's controller, and the callback has the cubit match
    // against it, so the page keeps no copy.
    m_searchBox = new SearchBox(bar, &m_cubit->searchController, u"ابحث بالاسم أو القسم..."_s,
                                [this] { m_cubit->getMatch(); }, {.clearButton = true});
    m_search = m_searchBox->edit();
    m_search->setObjectName(u"productSearch"_s);
    m_search->setAccessibleName(u"بحث المنتجات"_s);
    line->addWidget(m_searchBox, 1);

    m_sort = new QPushButton(bar);
    m_sort->setObjectName(u"sortButton"_s);
    m_sort->setAccessibleName(u"ترتيب المنتجات"_s);
    m_sort->setFixedHeight(42);
    m_sort->setMinimumWidth(170);
    m_sort->setCursor(Qt::PointingHandCursor);
    m_sortMenu = new QMenu(m_sort);
    m_sortMenu->setObjectName(u"sortMenu"_s);
    m_sortMenu->setLayoutDirection(Qt::RightToLeft);
    for (const SortEntry &e : sortEntries()) {
        QAction *entry
            = m_sortMenu->addAction(Icons::materialIcon(e.icon, GlobalColors::primaryLight, 14), e.label);
        // The key identifies the entry independently of its translated label.
        entry->setData(e.key);
        const QString key = e.key;
        connect(entry, &QAction::triggered, this, [this, key] { setSortKey(key); });
    }
    // With a menu set, a press on the button opens it, so no clicked handler is needed.
    m_sort->setMenu(m_sortMenu);
    line->addWidget(m_sort);

    m_selectAll = new QPushButton(u"تحديد الكل"_s, bar);
    m_selectAll->setObjectName(u"selectAll"_s);
    m_selectAll->setFixedHeight(42);
    m_selectAll->setCursor(Qt::PointingHandCursor);
    m_selectAll->setIconSize(QSize(18, 18));
    // The same call that the table's checkAllRequested signal leads to, so both controls act
    // alike.
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_cubit->onCheckAll(); });
    line->addWidget(m_selectAll);
    column->addLayout(line);

    m_chips = new ChipRow(bar, u"categoryChip"_s, {.chosenInk = GlobalColors::primaryLight, .scrolls = true});
    connect(m_chips, &ChipRow::picked, this, &ProductsScreen2::setCategory);
    column->addWidget(m_chips);
    return bar;
}

QWidget *ProductsScreen2::spinner() const
{
    return m_topBar->spinner();
}

QAction *ProductsScreen2::clearSearchAction() const
{
    return m_searchBox->clearAction();
}

QList<QPushButton *> ProductsScreen2::categoryChips() const
{
    return m_chips->chips();
}

QLabel *ProductsScreen2::cardValue(int i) const
{
    return m_strip->value(i);
}

QLabel *ProductsScreen2::cardSubtitle(int i) const
{
    return m_strip->caption(i);
}

// Styles the parts whose look depends on the theme alone, then calls render, because the
// select-all button, the export button and the cards mix theme colours with the current state.
void ProductsScreen2::applyTheme()
{
    const QColor surface = GlobalColors::surface(this);
    const QColor border = GlobalColors::border(this), primaryText = GlobalColors::textPrimary(this);
    setStyleSheet(GlobalColors::pageSheet(this, 6, 1));
    m_badge->setStyleSheet(u"color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
                           u" padding: 4px 10px; font-size: 12px; font-weight: 700;"_s.arg(
                               css(GlobalColors::error),
                               css(GlobalColors::withOpacity(GlobalColors::error, 0.10)),
                               css(GlobalColors::withOpacity(GlobalColors::error, 0.35))));
    m_sort->setIcon(Icons::materialIcon(u"sort"_s, GlobalColors::primaryLight, 18));
    m_sort->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
        u" padding: 0 30px 0 14px; font-size: 13px; font-weight: 600; }"
        u"QPushButton::menu-indicator { subcontrol-position: left center; left: 10px; }"_s.arg(
            css(surface), css(primaryText), css(border)));
    m_sortMenu->setStyleSheet(u"QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px;"
                              u" border-radius: 10px; font-size: 13px; }"
                              u"QMenu::item { padding: 7px 14px; border-radius: 6px; }"
                              u"QMenu::item:selected { background: %4; }"_s.arg(
                                  css(GlobalColors::card(this)), css(primaryText), css(border),
                                  css(GlobalColors::withOpacity(GlobalColors::primary, 0.18))));
    m_table->applyTheme();
    render();
}

// Success and failure each carry a message, shown as a toast; any other state just redraws the
// page.
void ProductsScreen2::onState()
{
    const auto &state = m_cubit->state();
    if (const auto *s = std::get_if<ProductsSuccess>(&state))
        showMyToast(this, s->message, true);
    else if (const auto *f = std::get_if<ProductsFailure>(&state))
        showMyToast(this, f->message, false);
    render();
}

// Safe to call repeatedly, as it sets values on existing widgets and reads them afresh from the
// cubit.
void ProductsScreen2::render()
{
    const bool loading = m_cubit->is<ProductsLoading>();
    ProductRows rows = m_cubit->visibleRows();
    renderTopBar(loading);
    renderCards();
    renderToolbar();
    renderChips();
    // The rows are moved into the table, so nothing after this line may use them.
    m_table->render(std::move(rows), loading, m_cubit->category());
}

void ProductsScreen2::renderTopBar(bool loading)
{
    // This one count decides the badge's text, the visibility of badge and bulk delete, and the
    // export button's style.
    const qsizetype checked = m_cubit->selectedProducts().size();
    m_badge->setVisible(checked > 0);
    m_badge->setText(u"☑ "_s + QString::number(checked) + u" محدد"_s);
    if (m_bulkDelete)
        m_bulkDelete->setVisible(checked > 0);
    m_topBar->setBusy(loading);
    // The export is filled only while something is checked.
    if (m_export)
        m_topBar->setStyle(m_export, checked > 0 ? PageTopBar::filled : PageTopBar::tinted);
}

void ProductsScreen2::renderCards()
{
    // The binding follows the order of the fields in sums: a change of order there would put
    // numbers on the wrong cards.
    const auto [products, revenue, profit, stock, sold, low] = m_cubit->sums();
    const QString symbol = Money::symbol();
    const struct
    {
        QString value;
        QString subtitle;
        QColor accent;
    } figures[] = {
        {QString::number(products), u"صنف مختلف"_s, GlobalColors::primary},
        {Money::withSymbol(Money::whole(revenue), symbol), u"من المبيعات"_s, GlobalColors::success},
        {Money::withSymbol(Money::whole(profit), symbol), u"ربح فعلي"_s, GlobalColors::primaryLight},
        {QString::number(stock), u"وحدة · مباع: "_s + QString::number(sold), GlobalColors::info},
        {QString::number(low), u"أقل من 10 وحدات"_s, low == 0 ? GlobalColors::success : GlobalColors::error},
    };
    // Card i takes figures[i], so the strip may hold no more cards than the array has entries. The
    // last card turns from green to red as soon as one product is low.
    for (int i = 0; i < m_strip->cards().size(); ++i) {
        SummaryCard *card = m_strip->card(i);
        card->value()->setText(figures[i].value);
        card->caption()->setText(figures[i].subtitle);
        card->setAccent(figures[i].accent);
    }
}

void ProductsScreen2::renderToolbar()
{
    // The button takes the label of the matching key; if no entry matches, the text stays as it
    // was.
    for (const SortEntry &e : sortEntries())
        if (e.key == m_cubit->sortKey())
            m_sort->setText(e.label);
    // One checked product is enough for the ticked look: 1 of 40 counts the same as all 40.
    const bool any = !m_cubit->selectedProducts().isEmpty();
    const QColor secondary = GlobalColors::textSecondary(this);
    m_selectAll->setIcon(any ? Icons::materialIcon(u"check_box"_s, GlobalColors::primary, 18)
                             : Icons::materialIcon(u"check_box_outline_blank"_s, secondary, 18));
    m_selectAll->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 0 "
        u"14px;"
        u" font-size: 13px; font-weight: 600; }"_s.arg(
            css(any ? GlobalColors::withOpacity(GlobalColors::primary, 0.12) : GlobalColors::surface(this)),
            css(any ? GlobalColors::primary : GlobalColors::textPrimary(this)),
            css(any ? GlobalColors::primary : GlobalColors::border(this))));
}

// Puts the entry for all categories first and the model's titles after it. The list is made at
// each render, so categories that arrive with a later fetch appear without further steps.
void ProductsScreen2::renderChips()
{
    QStringList titles {ProductsCubit::allCategories()};
    titles += productCategories();
    m_chips->setChosen(m_cubit->category());
    m_chips->setChips(titles);
}

// Reads the rows last given to the table instead of asking the cubit for new ones, so the result
// matches what is on screen.
const ProductRows &ProductsScreen2::visible() const
{
    return m_table->model()->rows();
}

QString ProductsScreen2::sortKey() const
{
    return m_cubit->sortKey();
}

QString ProductsScreen2::category() const
{
    return m_cubit->category();
}

// Compares addresses, not contents: a second tap on the same object closes the panel, while an
// equal product stored elsewhere opens as a different one.
void ProductsScreen2::toggleShown(const Product &product)
{
    setShown(m_shown.get() == &product ? nullptr : &product);
}

// Makes product the shown one, or closes the panel on null. m_shown holds a record rather than a
// bare pointer, and is set before showPanel and the repaint, since both read it.
void ProductsScreen2::setShown(const Product *product)
{
    if (product == m_shown.get()) {
        // The choice is unchanged, so the panel is left alone and just the rows are repainted.
        m_table->view()->viewport()->update();
        return;
    }
    if (product) {
        ProductRecord shown = m_cubit->recordOf(*product);
        // The cubit is asked first, then the rows on screen; each lookup runs only if the one
        // before found nothing.
        if (!shown)
            shown = ProductRecord::in(visible().list(), product);
        // A record no list holds: a copy of it.
        m_shown = shown ? std::move(shown) : ProductRecord {ProductList::of({*product}), 0};
    } else {
        m_shown = {};
    }
    showPanel();
    // The table learns the shown product through the hook while painting, so the mark moves only
    // when the rows are repainted.
    m_table->view()->viewport()->update();
}

// Brings the panel into line with m_shown: refills an open one, builds one if there is none, or
// slides it shut. The widget stays in place during the closing slide, so its content remains
// visible until the end.
void ProductsScreen2::showPanel()
{
    if (m_shown) {
        const Product &product = *m_shown.get();
        // Another product shows in the panel already open: its widgets stay, what differs changes.
        if (auto *open = qobject_cast<ProductDetailPanel *>(m_panel.data())) {
            open->setProduct(product);
        } else {
            auto *panel = new ProductDetailPanel(
                product, [this] { setShown(nullptr); },
                [this] {
                    // The product is read from the panel at the moment of the click, because
                    // setProduct may have replaced the one it was built with.
                    if (auto *open = qobject_cast<ProductDetailPanel *>(m_panel.data()))
                        openEdit(open->product());
                },
                [this] {
                    if (m_shown)
                        openDelete(*m_shown.get());
                },
                m_panelRegion);
            // The panel joins the slot's column before the slide below, so it is there as the
            // space opens.
            m_panelRegion->column()->addWidget(panel);
            panel->show();
            m_panel = panel;
        }
    }
    // If slide returns false with nothing shown, the panel is removed at once; otherwise the slid
    // handler in the constructor removes it.
    if (!m_panelRegion->slide(bool(m_shown)) && !m_shown && m_panel) {
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

void ProductsScreen2::openEdit(const Product &product)
{
    // Tested here because both the row hook and the panel's button lead to this method.
    if (!userMay(u"products_edit"_s))
        return;
    showAddEditDialog(this, m_cubit, true, product);
}

void ProductsScreen2::openDelete(const Product &product)
{
    if (!userMay(u"products_edit"_s))
        return;
    // The callback clears the shown product, which closes the panel.
    confirmDelete(this, m_cubit, product, [this] { setShown(nullptr); });
}

void ProductsScreen2::setSortKey(const QString &key)
{
    // A key the cubit doesn't list is ignored, and the current order stays.
    if (!ProductsCubit::sortKeys().contains(key))
        return;
    m_cubit->setSortKey(key);
    // Called directly, so the new order and the button's label appear without going through
    // onState and its toasts.
    render();
}

void ProductsScreen2::setCategory(const QString &title)
{
    // The title goes to the cubit unchecked. The render that follows then marks the chosen chip
    // and fills the table with the cubit's rows.
    m_cubit->setCategory(title);
    render();
}
