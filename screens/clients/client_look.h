#pragma once

#include "enums/client_status.h"

#include <QColor>

class QWidget;

// How the clients page and the profile show a client's status.
namespace ClientLook {

// The colour of the status's accent (ClientStatus), the secondary text that of context's theme.
QColor statusColour(ClientStatus::Id status, const QWidget *context);

} // namespace ClientLook
