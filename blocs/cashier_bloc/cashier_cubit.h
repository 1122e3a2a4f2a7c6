#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "enums/operation_type_enum.h"
#include "models/products_model.h"
#include "models/transactions_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct CashierInitial
{
};
struct CashierLoading
{
};
struct CashierLoaded
{
};
struct CashierSuccess
{
    QString message;
};
struct CashierFailure
{
    QString message;
};

// The till: the current operation, the product search, the cart, the payment and checkout.
class CashierCubit
    : public Cubit<CashierInitial, CashierLoading, CashierLoaded, CashierSuccess, CashierFailure>
{
    Q_OBJECT
public:
    explicit CashierCubit(QObject *parent = nullptr);
    ~CashierCubit() override;

    // The nearest till above ctx.
    static CashierCubit *get(const QObject *ctx);

    TextField searchController;
    TextField quantityController;
    TextField priceController;
    TextField commentController;
    TextField cashController {QStringLiteral("0")};
    TextField bankController {QStringLiteral("0")};

    double totalPrice = 0;
    // None until the first switch.
    std::optional<OperationType> operationType;

    // Sale and sale return work with sale prices and clients; the two others with costs and
    // suppliers.
    static bool isSaleSide(OperationType type);
    bool isSaleSide() const { return !operationType || isSaleSide(*operationType); }
    // Whether the signed-in user may run the operation: purchases need "inventory", both returns
    // "returns"; a sale needs nothing beyond the page's own key.
    static bool mayUse(OperationType type);

    // The products matching the search, in catalogue order.
    qsizetype resultCount() const { return qsizetype(_results.size()); }
    const Product &result(qsizetype position) const
    {
        return _catalogue.at(_results.at(std::size_t(position)));
    }

    const QList<TransactionItem> &cart() const { return _cart; }
    bool inCart(const std::optional<qint64> &productId) const;
    // The line's price on the sale side, its cost on the purchase side.
    double unitValue(const TransactionItem &line) const;

    // Whether the state being emitted changes only the search's text and results.
    bool searchChangedOnly() const { return _searchOnly; }

    // A checkout is between its press and the end of its reply's handling.
    bool checkingOut() const { return _checkingOut; }

    // Called when a new line is added, so the page can take the keyboard focus away.
    std::function<void()> releaseFocus;

    void switchPOS(OperationType type);
    void clearAll();
    void getMatch();
    void addToCart(qsizetype position);
    void incrementCartProduct(qsizetype position);
    void decrementCartProduct(qsizetype position);
    void removeFromCart(qsizetype position);
    // Saves the line edit fields into the line; unreadable fields change nothing and give false.
    bool updateCartItem(qsizetype position);
    void calculateTotalPrice();
    void refreshState();

    // Records the cart as one transaction, printing it when either flag is set. A press while a
    // checkout is under way is ignored.
    QCoro::Task<> createReceipt(bool print, bool printAgain);

    // Cash and bank parts of a payment, never more than the total together.
    static std::pair<double, double> splitPayment(double cash, double bank, double total);
    // A payment field's amount: 0 for an empty text, a text that is not a number or a negative one.
    static double amountOf(const QString &text);

private:
    void ensureIndex();
    void refreshSearch();
    void touch(qsizetype position);
    void clearFields();

    // The catalogue as last searched, with its search keys: result positions stay valid when it
    // is replaced.
    ProductList _catalogue;
    // Positions in the catalogue. Plain vectors: clearing and copying keep their storage, so a
    // keystroke allocates nothing.
    std::vector<qsizetype> _results;
    // The last query and its matches, narrowed while the text grows.
    QString _lastQuery;
    std::vector<qsizetype> _lastMatches;
    // The last query matched too many to be worth narrowing.
    bool _lastDense = false;

    QList<TransactionItem> _cart;
    // A revision per cart line, renewed by every change of the line.
    QList<quint64> _revisions;
    quint64 _nextRevision = 1;
    bool _checkingOut = false;
    bool _searchOnly = false;
};
