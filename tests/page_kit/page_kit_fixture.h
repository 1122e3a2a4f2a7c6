#pragma once

#include "services/apis/request_frame.h"
#include "src/app_globals.h"

// What a test may leave behind, cleared: the user and the shop signed in, the backend's address
// and the token source.
inline void resetSession()
{
    AppGlobals::currentUser.reset();
    AppGlobals::currentVendor.reset();
    RequestFrame::setBaseUrlForTesting({});
    RequestFrame::setTokenSourceForTesting({});
}
