/*
 * Passes an exit code to a replaceable function held in a function-local static, or to
 * QCoreApplication::exit while that is empty.
 */
#include "components/general/app_exit.h"

#include <QCoreApplication>

namespace {
std::function<void(int)> &handler()
{
    static std::function<void(int)> h;
    return h;
}
} // namespace

void AppExit::exit(int code)
{
    if (handler())
        handler()(code);
    else
        QCoreApplication::exit(code);
}

void AppExit::setHandlerForTesting(std::function<void(int)> h)
{
    handler() = std::move(h);
}
