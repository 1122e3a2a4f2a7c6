#include "src/app_globals.h"

using namespace Qt::Literals::StringLiterals;

std::optional<Users> AppGlobals::currentUser;
std::optional<Vendors> AppGlobals::currentVendor;
std::optional<ConfigsModel> AppGlobals::configs;
std::optional<ProductsModel> AppGlobals::productsModel;
std::optional<ClientsModel> AppGlobals::clientsModel;
std::optional<UsersModel> AppGlobals::usersModel;
std::optional<TransactionsModel> AppGlobals::transactionsModel;
std::optional<TreasuryModel> AppGlobals::treasuryModel;
std::optional<Client> AppGlobals::selectedClient;
QString AppGlobals::selectedCategory;
QStringList AppGlobals::selectedPermissions;
QString AppGlobals::country = u"egypt"_s;
QString AppGlobals::currency = u"ج.م"_s;

namespace {

// The handles of the shared lists, each of its model's list while that is unchanged: the last
// reference to a replaced list is a handle's, which frees a large one off the user-interface thread.
ProductList productList;
TransactionList transactionList;
ClientList clientList;

template<class Model, class List>
List handleOf(const std::optional<Model> &model,
              std::optional<QList<typename List::value_type>> Model::*member, List &kept)
{
    const auto *records = model && (*model).*member ? &*((*model).*member) : nullptr;
    if (records ? !kept.holds(*records) : !kept.isNull())
        kept = records ? List::of(*records) : List();
    return kept;
}

template<class Model, class Reading, class List>
void storeReading(std::optional<Model> &model, const Reading &reading, List &kept)
{
    // The model goes first: the list it held is then still held by the handle it replaces.
    model = reading.whole();
    kept = reading.list;
}

} // namespace

ProductList AppGlobals::products()
{
    return handleOf(std::as_const(productsModel), &ProductsModel::products, productList);
}

TransactionList AppGlobals::transactions()
{
    return handleOf(std::as_const(transactionsModel), &TransactionsModel::transactions, transactionList);
}

ClientList AppGlobals::clients()
{
    return handleOf(std::as_const(clientsModel), &ClientsModel::clients, clientList);
}

void AppGlobals::store(const CatalogueReading &reading)
{
    products(); // the handle of the list about to be replaced
    storeReading(productsModel, reading, productList);
}

void AppGlobals::store(const TransactionsReading &reading)
{
    transactions();
    storeReading(transactionsModel, reading, transactionList);
}

void AppGlobals::forgetAccount()
{
    currentUser.reset();
    currentVendor.reset();
    productsModel.reset();
    clientsModel.reset();
    usersModel.reset();
    transactionsModel.reset();
    productList = {};
    transactionList = {};
    clientList = {};
    treasuryModel.reset();
    selectedClient.reset();
    selectedCategory.clear();
    selectedPermissions.clear();
}

namespace {

// Transactions read the signed-in user and the employees list through these.
[[maybe_unused]] const bool transactionSourcesWired = [] {
    Transactions::currentUserIdSource() = []() -> std::optional<qint64> {
        return AppGlobals::currentUser ? AppGlobals::currentUser->userId : std::nullopt;
    };
    Transactions::usersSource() = []() -> std::optional<QList<Transactions::UserEntry>> {
        if (!AppGlobals::usersModel || !AppGlobals::usersModel->employees)
            return std::nullopt;
        QList<Transactions::UserEntry> users;
        for (const Users &user : *AppGlobals::usersModel->employees) {
            if (user.userId)
                users.append({*user.userId, user.userName});
        }
        return users;
    };
    return true;
}();

} // namespace
