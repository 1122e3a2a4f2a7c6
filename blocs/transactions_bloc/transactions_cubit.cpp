/*
 * Holds the transaction page's tab, dates, search and payment fields, and derives its rows from
 * the shared list in AppGlobals. A fetch stores the new list and then runs filterByDate, which
 * rebuilds the filtered rows and, during a search, the matches too. Changing a transaction goes
 * through alterTransaction, which lets one change run at a time and does not fetch the list
 * itself.
 */
#include "blocs/transactions_bloc/transactions_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "models/app_clock.h"
#include "models/json_rules.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"

#include <QDebug>
#include <QPointer>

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

// A field's text as an amount: blanks around it ignored, anything that is not a finite number 0.
double amountOf(const TextField &field)
{
    const auto value = JsonRules::parseReal(field.text().trimmed());
    return value && std::isfinite(*value) ? *value : 0.0;
}

} // namespace

TransactionsCubit::TransactionsCubit(QObject *parent)
    : Cubit(parent)
    , selectedTab(u"الكل"_s)
{
    // With both ends at the same moment, the first filter shows today only.
    dateRange.start = dateRange.end = AppClock::now();
    connect(&searchController, &TextField::textChanged, this, &TransactionsCubit::runSearch);
}

TransactionsCubit::~TransactionsCubit() = default;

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
    // With no current user, editing is refused.
    return AppGlobals::currentUser && AppGlobals::currentUser->hasPermission(u"transactions_edit"_s);
}

TransactionRecord TransactionsCubit::current(qint64 transactionId)
{
    const TransactionList all = AppGlobals::transactions();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).transactionId == transactionId)
            return {all, i};
    return {};
}

QCoro::Task<> TransactionsCubit::fetchTransactions()
{
    QPointer<TransactionsCubit> self(this);
    // Emptied before the wait and refilled only by filterByDate, so after a failed fetch the
    // filtered rows stay empty although the stored list is unchanged.
    _filtered = {};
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
    // The list must be stored first, since filterByDate reads it back from AppGlobals.
    AppGlobals::store(*reading);
    filterByDate();
}

void TransactionsCubit::filterByDate()
{
    clearControllers();
    const QDate from = dateRange.start.date(), to = dateRange.end.date();
    if (from == to)
        dateLabelController.setText(from == AppClock::now().date() ? u"اليوم"_s
                                                                   : from.toString(u"yyyy-MM-dd"_s));
    else
        dateLabelController.setText(u"من "_s + from.toString(u"yyyy-MM-dd"_s) + u" إلى  "_s
                                    + to.toString(u"yyyy-MM-dd"_s));

    const TransactionList all = AppGlobals::transactions();
    const TransactionKeys &keys = all.keys();
    // Whole days are compared and both ends count: for 1 to 3 March 2024 the days 2460371 to
    // 2460373 pass, whatever the hour. A start after the end lets nothing through.
    const qint64 first = from.toJulianDay(), last = to.toJulianDay();
    const bool anyType = selectedTab == u"الكل"_s;
    const TransactionKinds::Ids kept = tabKinds();
    const qint64 *days = keys.days.constData();
    const TransactionKeys::Kind *kinds = keys.kinds.constData();
    QList<qsizetype> passing;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qint64 day = days[i];
        // A day of 0 is left out whatever the range.
        if (day == 0 || day < first || day > last)
            continue;
        if (!anyType && !(kept & TransactionKinds::bit(kinds[i])))
            continue;
        passing.append(i);
    }
    // The positions are only meaningful together with the list they were counted in, so the rows
    // keep both.
    _filtered = TransactionRows(all, std::move(passing));
    // The matches follow the list: a refetch shows them as they now stand, a deleted one gone.
    if (_isSearching)
        matchSearch(searchController.text().trimmed().toCaseFolded());
    refreshState();
}

// A tab without kinds falls back to sale. tabToType relies on this, as it dereferences the first
// kind without a test.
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
    // Set before the wait so that a second press returns at once; each path that leaves the holder
    // alive must reset it.
    _changing = true;
    emitState(TransactionsLoading {});
    if (!mayEdit()) {
        _changing = false;
        emitState(TransactionsFailure {noPermissionText});
        emitState(TransactionsLoaded {});
        co_return;
    }
    // Amounts are read before the request goes out, so later typing does not alter them. Cash "50"
    // with an empty bank field sends 50 and 0; any other action sends 0 for both.
    const bool pay = action == u"pay"_s;
    const double bank = pay ? amountOf(bankController) : 0.0;
    const double cash = pay ? amountOf(cashController) : 0.0;
    // orNone turns a thrown std::exception into a missing reply, so the code below still resets
    // _changing and emits the loaded state.
    const ServiceResult reply
        = co_await orNone(TransactionsApi().alterTransaction(action, clientId, transactionId, bank, cash));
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
    // Reset before the loaded state, so a slot run by that signal can already start the next
    // change; one started from the success or failure state is ignored.
    _changing = false;
    emitState(TransactionsLoaded {});
}

// Empties the date label and the filtered rows without emitting; the cash, bank and search fields
// keep their text.
void TransactionsCubit::clearControllers()
{
    dateLabelController.clear();
    _filtered = {};
}

void TransactionsCubit::refreshState()
{
    emitState(TransactionsInitial {});
}

void TransactionsCubit::leaveSearch()
{
    // Clearing a field that holds text runs runSearch through its signal, which ends the search
    // and refreshes. The block below covers a field that was already empty, where no signal comes,
    // and emits nothing.
    searchController.clear();
    if (_isSearching || !_searchResults.isEmpty()) {
        _searchResults = {};
        _isSearching = false;
    }
}

void TransactionsCubit::runSearch(const QString &text)
{
    // Trimmed and case-folded, so " AB " searches for "ab"; filterByDate prepares its needle the
    // same way. Blanks alone end the search.
    const QString needle = text.trimmed().toCaseFolded();
    _searchResults = {};
    if (needle.isEmpty()) {
        _isSearching = false;
        refreshState();
        return;
    }
    matchSearch(needle);
    // Set before the refresh, so listeners find the flag and the matches in step.
    _isSearching = true;
    refreshState();
}

void TransactionsCubit::matchSearch(const QString &needle)
{
    const TransactionList all = AppGlobals::transactions();
    // Matches come from the whole stored list, not from the rows left by the tab and dates. The
    // needle must arrive trimmed and folded.
    _searchResults = TransactionRows(all, all.keys().matches(needle, all.records()));
}
