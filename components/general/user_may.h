#pragma once

#include <QString>

// Whether the signed-in user passes the permission test for key (the owner passes every test);
// false when nobody is signed in. The test that gates a page's buttons and actions.
bool userMay(const QString &key);
