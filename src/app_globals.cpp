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

void AppGlobals::forgetAccount()
{
    currentUser.reset();
    currentVendor.reset();
    productsModel.reset();
    clientsModel.reset();
    usersModel.reset();
    transactionsModel.reset();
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
