#pragma once

#include "models/configs_model.h"

class AppDialog;
class QWidget;

// The maintenance notice over the page of context, with the text of AppGlobals::configs. It
// cannot be closed: its one button ends the application.
AppDialog *showMaintenanceDialog(QWidget *context);
// The update offer for configs; a forced one can only be accepted.
AppDialog *showUpdateDialog(QWidget *context, const ConfigsModel &configs);
