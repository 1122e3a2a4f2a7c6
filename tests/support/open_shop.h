#pragma once

#include "tests/support/backend_process.h"

// What a test loads into the application's globals after signing in, besides the user and the shop.
struct ShopLoad
{
    bool catalogue = false;
    bool clients = false;
    bool employees = false;
    bool transactions = false;
};

// Signs in on the running stand-in backend, checks the token and sets the signed-in user and the
// shop as the application does, then loads what `load` asks for. False when any step failed.
bool openShop(BackendProcess &shop, ShopLoad load = {}, const char *email = BackendProcess::demoOwnerEmail);

// The same after the sign-in, on whatever backend the request frame points at (a fake that answers
// fixed replies, with its own token source): the token check, the user, the shop and the lists.
bool loadShop(ShopLoad load = {});
