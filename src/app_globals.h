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

    // At sign-out: the user, the shop, every fetched list and every choice made in them, so the
    // next account sees nothing of this one. The configuration and the sign-up defaults stay.
    static void forgetAccount();
};
