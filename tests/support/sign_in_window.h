#pragma once

#include "models/users_model.h"

#include <QString>

class QWidget;

class AuthScreen;
class MainDashboard;
class PageHarness;

// The application's root shown in a page harness (h.show(new AppRoot(h.host()))), used as a person
// uses it: the sign-in page while it shows, and a sign-in through it.

// The sign-in page of the root on top of h, while it shows; null otherwise.
AuthScreen *shownSignInPage(PageHarness &h);

// Types the e-mail and password into the sign-in page, submits, and waits for the dashboard the
// splash screen opens for that account (its title bar complete); null when it does not come.
MainDashboard *signInThroughPage(PageHarness &h, const QString &email, const QString &password);

// Clicks the button named objectName under within; it must be there and shown.
void pressNamed(QWidget *within, const QString &objectName);

// Goes to screen's page through its item on the dashboard's title bar, as a person does, and gives
// the page its own fetch.
void goToPage(MainDashboard *dashboard, AppScreen screen);
