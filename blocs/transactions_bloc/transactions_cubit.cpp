#include "blocs/transactions_bloc/transactions_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "models/app_clock.h"
#include "models/json_rules.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"

#include <QDebug>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString connectionText = u"تحقق من الإتصال."_s;
const QString unreadableText = u"تعذّرت قراءة قائمة المعاملات، حاول مجدداً"_s;
const QString noPermissionText = u"ليس لديك صلاحية تعديل المعاملات"_s;
// A failure shows its text as it came.
constexpr ReplyRule replyRule {.shows = ReplyRule::failureText};

const QList<Transactions> noTransactions;

const QList<Transactions> &allTransactions()
{
    const auto &model = std::as_const(AppGlobals::transactionsModel);
    return model && model->transactions ? *model->transactions : noTransactions;
}

// Freeing tens of thousands of records takes a while: the last reference to a large list goes
// away on a worker thread.
void dropList(QList<Transactions> &&list)
{
    if (list.isDetached() && list.size() > 1000) {
        auto work = [list = std::move(list)]() mutable { QList<Transactions> gone = std::move(list); };
        static_cast<void>(QtConcurrent::run(std::move(work)));
    }
}

// The keys of the list last fetched or filtered; the list is kept so that its address cannot be
// taken by another list while the keys are remembered.
struct KeysCache
{
    QList<Transactions> list;
    std::shared_ptr<const TransactionKeys> keys;
};

KeysCache &keysCache()
{
    static KeysCache cache;
    return cache;
}

void rememberKeys(const QList<Transactions> &list, std::shared_ptr<const TransactionKeys> keys)
{
    KeysCache &cache = keysCache();
    dropList(std::exchange(cache.list, list));
    cache.keys = std::move(keys);
}

std::shared_ptr<const TransactionKeys> keysOf(const QList<Transactions> &list)
{
    KeysCache &cache = keysCache();
    if (!cache.keys || cache.list.constData() != list.constData() || cache.list.size() != list.size())
        rememberKeys(list, TransactionKeys::of(list));
    return cache.keys;
}

// A field's text as an amount: blanks around it ignored, anything that is not a finite number 0.
double amountOf(const TextField &field)
{
    const auto value = JsonRules::parseReal(field.text().trimmed());
    return value && std::isfinite(*value) ? *value : 0.0;
}

} // namespace

TransactionsCubit::TransactionsCubit(QObject *parent) : Cubit(parent), selectedTab(u"الكل"_s)
{
    dateRange.start = dateRange.end = AppClock::now();
    connect(&searchController, &TextField::textChanged, this, &TransactionsCubit::runSearch);
}

TransactionsCubit::~TransactionsCubit()
{
    dropList(std::move(_filterPin));
    dropList(std::move(_searchPin));
}

TransactionsCubit *TransactionsCubit::get(const QObject *context)
{
    return lookup<TransactionsCubit>(context);
}

const QStringList &TransactionsCubit::tabs()
{
    static const QStringList list = QStringList {u"الكل"_s} + TransactionKinds::tabs();
    return list;
}

bool TransactionsCubit::mayEdit()
{
    return AppGlobals::currentUser && AppGlobals::currentUser->hasPermission(u"transactions_edit"_s);
}

QList<Transactions> TransactionsCubit::listHolding(const Transactions *record) const
{
    const auto holds = [record](const QList<Transactions> &list) {
        return !list.isEmpty() && record >= list.constData() && record < list.constData() + list.size();
    };
    if (holds(_filterPin))
        return _filterPin;
    if (holds(_searchPin))
        return _searchPin;
    if (holds(allTransactions()))
        return allTransactions();
    return {};
}

const Transactions *TransactionsCubit::current(qint64 transactionId)
{
    for (const Transactions &t : allTransactions())
        if (t.transactionId == transactionId)
            return &t;
    return nullptr;
}

QCoro::Task<> TransactionsCubit::fetchTransactions()
{
    QPointer<TransactionsCubit> self(this);
    _filtered.clear();
    const ServiceResult reply = co_await TransactionsApi().fetchTransactionList();
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, replyRule, connectionText);
    if (!outcome.isAccepted()) {
        emitState(TransactionsFailure {outcome.text});
        co_return;
    }
    const TransactionsReading *reading = reply.records<TransactionsReading>();
    if (!reading || !reading->model) {
        const QString why = reading ? reading->error : u"no records"_s;
        qDebug().noquote() << "transactions not read:" << why;
        emitState(TransactionsFailure {unreadableText});
        // The start-up preload fails on an unreadable list.
        throw std::runtime_error(why.toStdString());
    }
    std::optional<TransactionsModel> previous = std::exchange(AppGlobals::transactionsModel, *reading->model);
    if (previous && previous->transactions)
        dropList(std::move(*previous->transactions));
    if (AppGlobals::transactionsModel->transactions)
        rememberKeys(*std::as_const(AppGlobals::transactionsModel)->transactions, reading->keys);
    filterByDate();
}

void TransactionsCubit::filterByDate()
{
    clearControllers();
    const QDate from = dateRange.start.date(), to = dateRange.end.date();
    if (from == to)
        dateLabelController.setText(from == AppClock::now().date() ? u"اليوم"_s : from.toString(u"yyyy-MM-dd"_s));
    else
        dateLabelController.setText(u"من "_s + from.toString(u"yyyy-MM-dd"_s) + u" إلى  "_s
                                    + to.toString(u"yyyy-MM-dd"_s));

    const QList<Transactions> &all = allTransactions();
    const std::shared_ptr<const TransactionKeys> keys = keysOf(all);
    const qint64 first = from.toJulianDay(), last = to.toJulianDay();
    const bool anyType = selectedTab == u"الكل"_s;
    const TransactionKinds::Ids kept = tabKinds();
    const qint64 *days = keys->days.constData();
    const TransactionKeys::Kind *kinds = keys->kinds.constData();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qint64 day = days[i];
        if (day == 0 || day < first || day > last)
            continue;
        if (!anyType && !(kept & TransactionKinds::bit(kinds[i])))
            continue;
        _filtered.append(&all.at(i));
    }
    dropList(std::exchange(_filterPin, all));
    // The matches follow the list: a refetch shows them as they now stand, a deleted one gone.
    if (_isSearching)
        matchSearch(searchController.text().trimmed().toCaseFolded());
    refreshState();
}

TransactionKinds::Ids TransactionsCubit::tabKinds() const
{
    const TransactionKinds::Ids ids = TransactionKinds::withTab(selectedTab);
    return ids ? ids : TransactionKinds::bit(TransactionKinds::sale);
}

QString TransactionsCubit::tabToType() const
{
    using namespace TransactionKinds;
    const Ids ids = tabKinds();
    // The returns tab stands for both kinds of return.
    if (ids == (bit(saleReturn) | bit(inventoryReturn)))
        return u"return"_s;
    return first(ids)->wire;
}

void TransactionsCubit::switchTab(const QString &tab)
{
    selectedTab = tab;
    filterByDate();
}

QCoro::Task<> TransactionsCubit::alterTransaction(QString action, QString clientId, QString transactionId)
{
    if (_changing)
        co_return; // one press, one change
    QPointer<TransactionsCubit> self(this);
    _changing = true;
    emitState(TransactionsLoading {});
    if (!mayEdit()) {
        _changing = false;
        emitState(TransactionsFailure {noPermissionText});
        emitState(TransactionsLoaded {});
        co_return;
    }
    const bool pay = action == u"pay"_s;
    const double bank = pay ? amountOf(bankController) : 0.0;
    const double cash = pay ? amountOf(cashController) : 0.0;
    ServiceResult reply;
    try {
        reply = co_await TransactionsApi().alterTransaction(action, clientId, transactionId, bank, cash);
    } catch (const std::exception &) {
        reply = ServiceResult::none(); // the token could not be read: no request went out
    }
    if (!self)
        co_return;
    const ReplyOutcome outcome = ReplyOutcome::of(reply, replyRule, connectionText);
    if (!outcome.isAccepted()) {
        emitState(TransactionsFailure {outcome.text});
    } else {
        // The payment is made: the same amounts are not offered again.
        if (pay) {
            cashController.clear();
            bankController.clear();
        }
        emitState(TransactionsSuccess {outcome.text});
    }
    _changing = false;
    emitState(TransactionsLoaded {});
}

void TransactionsCubit::clearControllers()
{
    dateLabelController.clear();
    _filtered.clear();
}

void TransactionsCubit::refreshState()
{
    emitState(TransactionsInitial {});
}

void TransactionsCubit::leaveSearch()
{
    searchController.clear();
    if (_isSearching || !_searchResults.isEmpty()) {
        _searchResults.clear();
        _isSearching = false;
    }
}

void TransactionsCubit::runSearch(const QString &text)
{
    const QString needle = text.trimmed().toCaseFolded();
    _searchResults.clear();
    if (needle.isEmpty()) {
        _isSearching = false;
        dropList(std::exchange(_searchPin, {}));
        refreshState();
        return;
    }
    matchSearch(needle);
    _isSearching = true;
    refreshState();
}

void TransactionsCubit::matchSearch(const QString &needle)
{
    _searchResults.clear();
    const QList<Transactions> &all = allTransactions();
    const std::shared_ptr<const TransactionKeys> keys = keysOf(all);
    const QList<qsizetype> hits = keys->matches(needle, all);
    _searchResults.reserve(hits.size());
    for (const qsizetype i : hits)
        _searchResults.append(&all.at(i));
    dropList(std::exchange(_searchPin, all));
}
