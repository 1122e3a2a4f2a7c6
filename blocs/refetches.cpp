#include "blocs/refetches.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/transactions_bloc/transactions_cubit.h"

#include <exception>
#include <vector>

namespace Refetches {

namespace {

enum class List { products, clients, transactions };

struct Refetch
{
    Change change;
    Moment moment;
    List list;
};

// The backend has moved the stock and the party's balance and holds one more transaction after a
// checkout; a further payment changes one transaction; a deleted transaction leaves the list, and
// the catalogue follows the deletion whatever its outcome.
constexpr Refetch refetches[] = {
    {Change::checkout, Moment::succeeded, List::products},
    {Change::checkout, Moment::succeeded, List::clients},
    {Change::checkout, Moment::succeeded, List::transactions},
    {Change::furtherPayment, Moment::succeeded, List::transactions},
    {Change::deletion, Moment::succeeded, List::transactions},
    {Change::deletion, Moment::ended, List::products},
};

template<class Holder>
std::optional<QCoro::Task<>> fetch(const QObject *context, QCoro::Task<> (Holder::*fetch)())
{
    if (Holder *holder = lookup<Holder>(context))
        return (holder->*fetch)();
    return std::nullopt;
}

std::optional<QCoro::Task<>> start(List list, const QObject *context)
{
    switch (list) {
    case List::products:
        return fetch(context, &ProductsCubit::fetchProducts);
    case List::clients:
        return fetch(context, &ClientsCubit::fetchClient);
    case List::transactions:
        return fetch(context, &TransactionsCubit::fetchTransactions);
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<> after(Change change, Moment moment, const QObject *context)
{
    // Started before the first wait, while context is sure to be there.
    std::vector<QCoro::Task<>> started;
    for (const Refetch &refetch : refetches)
        if (refetch.change == change && refetch.moment == moment)
            if (std::optional<QCoro::Task<>> task = start(refetch.list, context))
                started.push_back(std::move(*task));
    std::exception_ptr failure;
    for (QCoro::Task<> &task : started) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Refetches
