/*
 * Runs the till: a search fills _results, a chosen result becomes a line in _cart, and checkout
 * sends the cart and then removes what was sent. _cart and _revisions are parallel lists, so
 * adding or removing at one index must happen in both. A line gets a fresh revision whenever it
 * changes, which is how checkout tells sent lines from those edited during the wait. Cart changes
 * end in refreshState, which recomputes totalPrice before emitting.
 */
#include "blocs/cashier_bloc/cashier_cubit.h"

#include "blocs/provider.h"
#include "blocs/refetches.h"
#include "blocs/reply_outcome.h"
#include "models/json_rules.h"
#include "services/apis/transaction_api.h"
#include "services/receipt_printing.h"
#include "src/app_globals.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Null when no catalogue is loaded. The pointer leads into the global model, so use it at once and
// do not hold it across a co_await.
const QList<Product> *liveCatalogue()
{
    if (!AppGlobals::productsModel || !AppGlobals::productsModel->products)
        return nullptr;
    return &*AppGlobals::productsModel->products;
}

// Searches the live list on each call, so caps follow refetched figures and not those seen when
// the line was added.
const Product *liveProduct(const std::optional<qint64> &id)
{
    const QList<Product> *products = liveCatalogue();
    if (!products)
        return nullptr;
    for (const Product &p : *products)
        if (p.productId == id)
            return &p;
    return nullptr;
}

// The stock figure that caps the operation, none for a purchase.
std::optional<qint64> capOf(const Product &p, OperationType type)
{
    // With 7 in stock and 3 sold, a sale stops at 7 and a saleReturn at 3.
    switch (type) {
    case OperationType::sale:
    case OperationType::inventoryReturn:
        return p.productQuota;
    case OperationType::saleReturn:
        return p.productSales;
    case OperationType::inventory:
        break;
    }
    return std::nullopt;
}

} // namespace

CashierCubit::CashierCubit(QObject *parent)
    : Cubit(parent)
{ }

CashierCubit::~CashierCubit() = default;

CashierCubit *CashierCubit::get(const QObject *ctx)
{
    return lookup<CashierCubit>(ctx);
}

bool CashierCubit::isSaleSide(OperationType type)
{
    return type == OperationType::sale || type == OperationType::saleReturn;
}

// A sale needs no permission. The other types do, and with no current user they are refused.
bool CashierCubit::mayUse(OperationType type)
{
    QString key;
    if (type == OperationType::inventory)
        key = u"inventory"_s;
    else if (type == OperationType::saleReturn || type == OperationType::inventoryReturn)
        key = u"returns"_s;
    else
        return true;
    return AppGlobals::currentUser && AppGlobals::currentUser->hasPermission(key);
}

bool CashierCubit::inCart(const std::optional<qint64> &productId) const
{
    return std::any_of(_cart.cbegin(), _cart.cend(),
                       [&](const TransactionItem &line) { return line.itemProductId == productId; });
}

// A missing price or cost counts as 0, so an incomplete line adds nothing to the total.
double CashierCubit::unitValue(const TransactionItem &line) const
{
    return (isSaleSide() ? line.itemPrice : line.itemCost).value_or(0.0);
}

// The cart is emptied because its lines were priced for the old type. Choosing the current type
// again returns early and keeps the cart.
void CashierCubit::switchPOS(OperationType type)
{
    if (operationType == type || !mayUse(type))
        return;
    operationType = type;
    clearAll();
}

// Leaves the cart alone, which lets checkout reset the form while keeping lines that were not
// sent.
void CashierCubit::clearFields()
{
    _results.clear();
    quantityController.clear();
    searchController.clear();
    cashController.clear();
    commentController.clear();
    bankController.clear();
    AppGlobals::selectedClient.reset();
}

void CashierCubit::clearAll()
{
    // Ready for the first keystroke.
    ensureIndex();
    _cart.clear();
    _revisions.clear();
    clearFields();
    refreshState();
}

void CashierCubit::ensureIndex()
{
    // The catalogue's handle, with its search keys (read with it off this thread when it came from
    // a fetch).
    const ProductList live = AppGlobals::products();
    if (live == _catalogue)
        return;
    _catalogue = live;
    // The remembered matches belong to the previous catalogue; an empty last query stops the next
    // search from narrowing by them.
    _lastQuery.clear();
    // Room for every product in both lists, written once here: the first keystroke would
    // otherwise wait for the system to hand over that memory page by page.
    _results.assign(std::size_t(_catalogue.size()), 0);
    // Clearing drops the entries but keeps the reserved memory.
    _results.clear();
    _lastMatches.assign(std::size_t(_catalogue.size()), 0);
    _lastMatches.clear();
}

// Blank text shows no results. Otherwise the text is lowercased but not trimmed, so a trailing
// space is part of the query. Typing "mi" then "mil" can narrow; going back to "mi" scans the
// whole catalogue again.
void CashierCubit::getMatch()
{
    _results.clear();
    const QString &text = searchController.text();
    if (text.trimmed().isEmpty()) {
        refreshSearch();
        return;
    }
    ensureIndex();

    const QString query = text.toLower();
    // Typing on: only the products that matched the shorter text can match. When most did, one
    // scan of the whole catalogue is quicker than testing them one by one.
    const bool narrowing = !_lastQuery.isEmpty() && query.startsWith(_lastQuery) && !_lastDense;
    _catalogue.keys().matches(_catalogue.records(), query, ProductSearchKeys::Fields::CodeNameOrCategory,
                              _results, narrowing ? &_lastMatches : nullptr);
    _lastQuery = query;
    // Kept only while few enough to be narrowed.
    _lastMatches.clear();
    // One match in sixteen counts as dense: of 1600 products, 100 matches are dense and 99 are
    // kept. The flag matters because a dense result leaves _lastMatches empty, and narrowing by an
    // empty list would find nothing.
    _lastDense = _results.size() * 16 >= std::size_t(_catalogue.size());
    if (!_lastDense)
        _lastMatches = _results;
    refreshSearch();
}

// The flag is up only while refreshState runs, so a listener called during it can tell a search
// update from a cart change.
void CashierCubit::refreshSearch()
{
    _searchOnly = true;
    refreshState();
    _searchOnly = false;
}

// position indexes the current results, not the catalogue. Past the range check the search is
// cleared in every case, even when the product is refused or already in the cart; a repeated
// product gets no second line and its quantity stays.
void CashierCubit::addToCart(qsizetype position)
{
    if (position < 0 || position >= resultCount()) {
        emitState(CashierFailure {u"هذا المنتج غير موجود"_s});
        return;
    }
    const Product product = result(position);
    const OperationType type = operationType.value_or(OperationType::sale);
    const bool refused = (type == OperationType::sale || type == OperationType::inventoryReturn)
        ? product.productQuota == 0
        : (type == OperationType::saleReturn && product.productSales == 0);
    if (refused) {
        emitState(CashierFailure {u"غير متوفر حاليا"_s});
    } else if (!inCart(product.productId)) {
        if (releaseFocus)
            releaseFocus();
        TransactionItem line;
        line.itemProductId = product.productId;
        line.productName = product.productName;
        // Outside the sale side the cost doubles as the price: a product priced 15 and costing 10
        // gives a line with itemPrice 10.
        line.itemPrice = isSaleSide(type) ? product.productPrice : product.productCost;
        line.itemCost = product.productCost;
        line.itemQuantity = 1;
        _cart.append(line);
        _revisions.append(_nextRevision++);
    }
    _results.clear();
    searchController.clear();
    refreshState();
}

// Numbers are handed out once, so a line changed after checkout took its snapshot no longer
// matches it. The caller must have checked position.
void CashierCubit::touch(qsizetype position)
{
    _revisions[position] = _nextRevision++;
}

void CashierCubit::incrementCartProduct(qsizetype position)
{
    if (position < 0 || position >= _cart.size())
        return;
    TransactionItem &line = _cart[position];
    const OperationType type = operationType.value_or(OperationType::sale);
    // A purchase has no upper limit. For the rest, a product gone from the catalogue or lacking a
    // cap leaves the quantity unchanged; with a cap of 5, going from 4 to 5 works and the next
    // press does nothing.
    if (type != OperationType::inventory) {
        const Product *product = liveProduct(line.itemProductId);
        const std::optional<qint64> cap = product ? capOf(*product, type) : std::nullopt;
        if (!cap || line.itemQuantity == cap)
            return;
    }
    line.itemQuantity = line.itemQuantity.value_or(0) + 1;
    touch(position);
    refreshState();
}

void CashierCubit::decrementCartProduct(qsizetype position)
{
    if (position < 0 || position >= _cart.size())
        return;
    TransactionItem &line = _cart[position];
    // At 1 or less nothing happens: a line never goes below 1 this way.
    if (line.itemQuantity.value_or(0) <= 1)
        return;
    line.itemQuantity = *line.itemQuantity - 1;
    touch(position);
    refreshState();
}

void CashierCubit::removeFromCart(qsizetype position)
{
    if (position < 0 || position >= _cart.size())
        return;
    _cart.removeAt(position);
    _revisions.removeAt(position);
    refreshState();
}

// On false, the line and both fields are left as they were, so the input can be corrected. A
// quantity of 0 is accepted here, unlike in decrementCartProduct.
bool CashierCubit::updateCartItem(qsizetype position)
{
    if (position < 0 || position >= _cart.size())
        return false;
    const std::optional<double> price = JsonRules::parseReal(priceController.text());
    const std::optional<qint64> quantity = JsonRules::parseWhole(quantityController.text().trimmed());
    // The finite test is needed besides the sign test, because NaN < 0 is false.
    if (!price || !quantity || !std::isfinite(*price) || *price < 0 || *quantity < 0)
        return false;
    TransactionItem &line = _cart[position];
    if (isSaleSide()) {
        line.itemPrice = *price;
    } else {
        // A purchase line is sent and printed at the cost paid, so the edited cost is its price too.
        line.itemCost = *price;
        line.itemPrice = *price;
    }
    line.itemQuantity = *quantity;
    touch(position);
    quantityController.clear();
    priceController.clear();
    refreshState();
    return true;
}

// Summed afresh from the lines each time: 2 at 10.5 and 1 at 4 give 25, and an empty cart gives 0.
void CashierCubit::calculateTotalPrice()
{
    double total = 0;
    for (const TransactionItem &line : _cart)
        total += unitValue(line) * static_cast<double>(line.itemQuantity.value_or(0));
    totalPrice = total;
}

void CashierCubit::refreshState()
{
    calculateTotalPrice();
    emitState(CashierInitial {});
}

// Blank, unreadable, negative or non-finite text counts as nothing paid, so splitPayment gets
// finite amounts of zero or more from checkout.
double CashierCubit::amountOf(const QString &text)
{
    const std::optional<double> value = JsonRules::parseReal(text);
    if (!value || !std::isfinite(*value) || *value < 0)
        return 0;
    return *value;
}

// Trims an overpayment to the total, keeping cash first. For a total of 100, cash 150 alone
// becomes {100, 0}, cash 30 with bank 100 becomes {30, 70}, and cash 120 with bank 10 becomes
// {100, 0}. An underpayment such as 40 and 20 is returned unchanged.
std::pair<double, double> CashierCubit::splitPayment(double cash, double bank, double total)
{
    if (cash == 0 && bank > total)
        return {0, total};
    if (bank == 0 && cash > total)
        return {total, 0};
    if (cash + bank > total && total - cash >= 0)
        return {cash, total - cash};
    if (cash + bank > total && cash > total)
        return {total, 0};
    return {cash, bank};
}

QCoro::Task<> CashierCubit::createReceipt(bool print, bool printAgain)
{
    // A second press while a checkout is waiting does nothing. Every later path on which the cubit
    // still exists must lower the flag, or the till would refuse further checkouts.
    if (_checkingOut)
        co_return;
    // The cubit may be destroyed during a co_await, so self is tested after each one before any
    // member is touched.
    QPointer<CashierCubit> self(this);
    const auto [cash, bank]
        = splitPayment(amountOf(cashController.text()), amountOf(bankController.text()), totalPrice);
    _checkingOut = true;
    emitState(CashierLoading {});
    if (_cart.isEmpty()) {
        emitState(CashierFailure {u"لا يوجد منتجات في السلة"_s});
        _checkingOut = false;
        emitState(CashierLoaded {});
        co_return;
    }

    Transactions record;
    // A copy, so cart edits made during the wait do not alter what is sent or printed.
    record.items = _cart;
    record.transactionPrice = totalPrice;
    record.transactionCashAmount = cash;
    record.transactionBankAmount = bank;
    record.transactionType = operationTypeText(operationType.value_or(OperationType::sale));
    record.transactionComment = commentController.text().trimmed();
    const std::optional<Client> &client = AppGlobals::selectedClient;
    // No chosen client sends "0"; a chosen client without an id sends the text "null".
    record.transactionClientId = client ? client->clientId.value_or(u"null"_s) : u"0"_s;
    record.clientName = client ? client->clientName.value_or(QString()) : u"نقدي"_s;
    // Snapshot of the revisions being sent, compared with the cart after the reply.
    const QSet<quint64> sent(_revisions.cbegin(), _revisions.cend());

    ServiceResult reply;
    try {
        reply = co_await TransactionsApi().createTransaction(record);
    } catch (const std::exception &e) {
        // Turned into a failed result so that exceptions and refusals take the same path below.
        reply = ServiceResult::failure(u"error "_s + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;

    // Only "success" true records the sale; a failure shows its text, a refusal without a message
    // the same "Error" as no reply.
    const ReplyOutcome outcome = ReplyOutcome::of(reply,
                                                  {.shows = ReplyRule::failureText,
                                                   .success = ReplyRule::onlyTrueAccepts,
                                                   .message = ReplyRule::messageOrFallback},
                                                  u"Error"_s);
    if (!outcome.isAccepted()) {
        // The cart and the fields stay as they are, so the checkout can be tried again.
        emitState(CashierFailure {outcome.text});
    } else {
        if (print || printAgain) {
            const Json &json = reply.json();
            // Only a JSON integer is taken; an absent key, a text or a fraction leaves the field
            // empty and does not throw.
            const auto whole = [&](const char *key) -> std::optional<qint64> {
                const auto it = json.find(key);
                if (it == json.end() || !it->is_number_integer())
                    return std::nullopt;
                return it->get<qint64>();
            };
            record.transactionId = whole("transaction_id");
            record.transactionSeq = whole("transaction_seq");
            const auto date = json.find("date_created");
            if (date != json.end() && date->is_string())
                record.transactionDateCreated = QString::fromStdString(date->get<std::string>());
            // The sale is recorded whatever happens to its receipt: report it and clear the cart,
            // so a second press cannot record it twice. It can be reprinted from the list.
            if (const ReceiptPrinting::Printer &printer = ReceiptPrinting::printer()) {
                try {
                    co_await printer(record);
                } catch (const std::exception &e) {
                    qWarning() << "receipt not printed:" << e.what();
                }
                if (!self)
                    co_return;
            }
        }
        // Emitted while _checkingOut is still up, so a checkout started by a listener returns at
        // once and cannot resend the lines not yet removed.
        emitState(CashierSuccess {outcome.text.isEmpty() ? u"تم حفظ الفاتورة بنجاح"_s : outcome.text});
        // Lines added or changed while the reply was on its way stay for the next checkout.
        for (qsizetype i = _cart.size() - 1; i >= 0; --i) {
            // Walks backwards so a removal does not shift lines still to be visited. If 4 and 5
            // were sent, 5 was edited into 6 and 7 was added, only 4 goes.
            if (sent.contains(_revisions.at(i))) {
                _cart.removeAt(i);
                _revisions.removeAt(i);
            }
        }
        clearFields();
        _checkingOut = false;
        refreshState();
        // What the till caps and shows by comes again, so a return of what was just sold is not
        // refused on old figures, and a client's profile lists the sale.
        Refetches::after(Refetches::Change::checkout, Refetches::Moment::succeeded, this);
    }
    // Both outcomes arrive here; after a refusal this is what opens the till again.
    _checkingOut = false;
    emitState(CashierLoaded {});
}
