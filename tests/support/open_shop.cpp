/*
 * Brings the application's globals to their signed-in state from backend replies, so that a test
 * can start from there. openShop signs in and hands over to loadShop, whose steps run in order and
 * stop at the first failure, leaving the globals set by earlier steps as they are.
 */
#include "tests/support/open_shop.h"

#include "services/apis/auth_api.h"
#include "services/apis/clients_api.h"
#include "services/apis/employees_api.h"
#include "services/apis/products_api.h"
#include "services/apis/transaction_api.h"
#include "src/app_globals.h"
#include "tests/support/wait_task.h"

bool openShop(BackendProcess &shop, ShopLoad load, const char *email)
{
    if (!shop.signIn(QString::fromLatin1(email), QString::fromLatin1(BackendProcess::demoPassword)))
        return false;
    return loadShop(load);
}

bool loadShop(ShopLoad load)
{
    // A reply can arrive and still refuse the token, so the success flag is checked as well before
    // the globals change.
    const ServiceResult check = waitTask(AuthApi().tokenChecker());
    if (!check.hasValue() || check.successIsFalse())
        return false;
    AppGlobals::currentUser = Users::fromJson(check.json()["user"]);
    AppGlobals::currentVendor = Vendors::fromJson(check.json()["gym"]);
    // Lists not asked for keep their previous content, which may come from an earlier test.
    if (load.catalogue) {
        const ServiceResult products = waitTask(ProductsApi().fetchProducts());
        if (!products.hasValue())
            return false;
        AppGlobals::productsModel = ProductsModel::fromJson(products.json());
    }
    if (load.clients) {
        const ServiceResult clients = waitTask(ClientsApi().fetchClients());
        if (!clients.hasValue())
            return false;
        AppGlobals::clientsModel = ClientsModel::fromJson(clients.json());
    }
    if (load.employees) {
        const ServiceResult employees = waitTask(EmployeesApi().fetchEmployees());
        if (!employees.hasValue())
            return false;
        AppGlobals::usersModel = UsersModel::fromJson(employees.json());
    }
    if (load.transactions) {
        const ServiceResult transactions = waitTask(TransactionsApi().fetchTransactions());
        if (!transactions.hasValue())
            return false;
        AppGlobals::transactionsModel = TransactionsModel::fromJson(transactions.json());
    }
    return true;
}
