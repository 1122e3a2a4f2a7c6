#pragma once

#include "models/clients_model.h"
#include "models/configs_model.h"
#include "models/products_model.h"
#include "models/transactions_model.h"
#include "models/treasury_model.h"
#include "models/users_model.h"
#include "models/vendors_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// Application-wide state, in memory only. Fetches replace a record whole; none means no value.
class AppGlobals
{
public:
    AppGlobals() = delete;

    static std::optional<Users> currentUser;
    static std::optional<Vendors> currentVendor;
    static std::optional<ConfigsModel> configs;
    static std::optional<ProductsModel> productsModel;
    static std::optional<ClientsModel> clientsModel;
    static std::optional<UsersModel> usersModel;
    static std::optional<TransactionsModel> transactionsModel;
    static std::optional<TreasuryModel> treasuryModel;
    // None means the walk-in cash customer.
    static std::optional<Client> selectedClient;
    static QString selectedCategory;
    // The permission keys being edited in the employee dialog.
    static QStringList selectedPermissions;
    // Sent on sign-up and with every saved employee.
    static QString country;
    // Sent on sign-up as "user_currency".
    static QString currency;

    // The list of productsModel and of transactionsModel as a shared handle with its keys: the one
    // stored with the fetched list, or one made now (its keys with it) when the list was changed
    // some other way. Null when there is no list. A page or holder keeps the handle while it shows
    // or points at the records.
    static ProductList products();
    static TransactionList transactions();
    // The list of clientsModel likewise: the handle made for it (with its keys) when first asked,
    // the same one until the list is replaced.
    static ClientList clients();
    // A fetched list: the model and the handle of its records replace the earlier ones together.
    static void store(const CatalogueReading &reading);
    static void store(const TransactionsReading &reading);

    // At sign-out: the user, the shop, every fetched list and every choice made in them, so the
    // next account sees nothing of this one. The configuration and the sign-up defaults stay.
    static void forgetAccount();
};
