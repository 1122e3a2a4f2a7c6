/*
 * Formats a moment as text that sorts by time.
 */
#include "backend/shop_clock.h"

using namespace Qt::Literals::StringLiterals;

namespace backend {

QString ShopClock::stamp(const QDateTime &moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace backend
