#pragma once

#include "models/configs_model.h"
#include "models/users_model.h"

class QWidget;

// Where the shell meets the pages of the features: each feature registers its page here.
QWidget *createPage(AppScreen screen, QWidget *parent);
QWidget *createAuthPage(QWidget *parent);
QWidget *createSplashScreen(QWidget *parent);
void openMaintenanceDialog(QWidget *context);
void openUpdateDialog(QWidget *context, const ConfigsModel &configs);
