/*
 * Checks that a user is present before running its permission test, since an empty currentUser
 * must not be dereferenced.
 */
#include "components/general/user_may.h"

#include "src/app_globals.h"

bool userMay(const QString &key)
{
    return AppGlobals::currentUser && AppGlobals::currentUser->hasPermission(key);
}
