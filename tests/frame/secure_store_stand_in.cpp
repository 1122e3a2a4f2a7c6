// Links the request frame while the secure store is not in the tree; the tests never call it.
#include "src/app_secured.h"

QCoro::Task<std::optional<QString>> AppSecured::readString()
{
    throw SecureStoreError("secure store not available in this build");
    co_return std::nullopt;
}

QCoro::Task<> AppSecured::saveString(QString)
{
    throw SecureStoreError("secure store not available in this build");
    co_return;
}

QCoro::Task<> AppSecured::clear()
{
    throw SecureStoreError("secure store not available in this build");
    co_return;
}
