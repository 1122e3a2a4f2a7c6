/*
 * Builds a new widget for each AppScreen value, using a titled placeholder for the products, the
 * sign-in and the splash screen, and the features' own classes for the other pages.
 */
#include "screens/page_factory.h"

#include "screens/cashier.h"
#include "screens/placeholder_pages.h"

using namespace Qt::Literals::StringLiterals;

QWidget *createPage(AppScreen screen, QWidget *parent)
{
    switch (screen) {
    case AppScreen::cashier:
        return new CashierScreen2(parent);
    case AppScreen::transactions:
        return new TransactionsScreen2(parent);
    case AppScreen::products:
        return new PlaceholderPage(u"المنتجات"_s, parent);
    case AppScreen::clients:
        return new ClientsScreen2(parent);
    case AppScreen::employees:
        return new EmployeesScreen2(parent);
    }
    // A value that matches no case still gives a widget, with an empty title, rather than null.
    return new PlaceholderPage(QString(), parent);
}

QWidget *createAuthPage(QWidget *parent)
{
    return new PlaceholderPage(u"تسجيل الدخول"_s, parent);
}

QWidget *createSplashScreen(QWidget *parent)
{
    return new PlaceholderPage(u"Sorvanta"_s, parent);
}

void openMaintenanceDialog(QWidget *)
{
}

void openUpdateDialog(QWidget *, const ConfigsModel &)
{
}
