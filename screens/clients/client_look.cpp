/*
 * Maps a client status, through its accent, to a colour: fixed ones for error and success,
 * context's secondary text colour for the rest.
 */
#include "screens/clients/client_look.h"

#include "src/app_colors.h"

namespace ClientLook {

QColor statusColour(ClientStatus::Id status, const QWidget *context)
{
    switch (ClientStatus::status(status).accent) {
    case ClientStatus::Accent::error:
        return GlobalColors::error;
    case ClientStatus::Accent::success:
        return GlobalColors::success;
    case ClientStatus::Accent::secondaryText:
        break;
    }
    return GlobalColors::textSecondary(context);
}

} // namespace ClientLook
