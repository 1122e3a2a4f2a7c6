/*
 * Turns an AppScreen value into a new page widget and forwards the requests for the sign-in page,
 * the splash screen and the two dialogs, so that callers need none of the feature headers.
 */
#include "screens/index/page_factory.h"

#include "components/index/update_dialogs.h"
#include "screens/auth/auth_screen.h"
#include "screens/cashier/cashier.h"
#include "screens/clients/clients.h"
#include "screens/employees/employees.h"
#include "screens/index/placeholder_pages.h"
#include "screens/products/products.h"
#include "screens/transactions/transactions.h"
#include "view/auth/splash_screen.h"

using namespace Qt::Literals::StringLiterals;

QWidget *createPage(AppScreen screen, QWidget *parent)
{
    // There is no default case, which lets compilers warn about an enumerator left out.
    switch (screen) {
    case AppScreen::cashier:
        return new CashierScreen2(parent);
    case AppScreen::transactions:
        return new TransactionsScreen2(parent);
    case AppScreen::products:
        return new ProductsScreen2(parent);
    case AppScreen::clients:
        return new ClientsScreen2(parent);
    case AppScreen::employees:
        return new EmployeesScreen2(parent);
    }
    // A value outside the enumerators gives an untitled placeholder, so callers need not handle
    // null.
    return new PlaceholderPage(QString(), parent);
}

QWidget *createAuthPage(QWidget *parent)
{
    return new AuthScreen(parent);
}

QWidget *createSplashScreen(QWidget *parent)
{
    return new SplashScreen(parent);
}

void openMaintenanceDialog(QWidget *context)
{
    showMaintenanceDialog(context);
}

void openUpdateDialog(QWidget *context, const ConfigsModel &configs)
{
    showUpdateDialog(context, configs);
}
