#pragma once

#include "services/apis/service_result.h"

#include <QString>
#include <QStringList>

#include <optional>

// The backend's configuration for the desktop application.
class ConfigsModel
{
public:
    bool updateNeeded = false;
    bool isForced = false;
    bool isMaintenance = false;
    std::optional<QString> latestVersion;
    // Where the installer is downloaded from.
    std::optional<QString> link;
    QStringList newFeatures;
    QString maintenanceMessage = defaultMaintenanceMessage();

    static QString defaultMaintenanceMessage();

    // Throws JsonRules::FormatError / TypeError when a key breaks its rule.
    static ConfigsModel fromJson(const Json &json);
};
