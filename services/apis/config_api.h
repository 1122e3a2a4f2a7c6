#pragma once

#include "models/configs_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The backend area "app": the desktop configuration and support reports. Create one per call.
class ConfigApi
{
public:
    // The installed version, unset until the first preload reads it. The configuration request
    // carries it, so none is sent while it is unset.
    static inline std::optional<QString> appVersion;

    // None on any failure, also when the version is not known yet.
    QCoro::Task<std::optional<ConfigsModel>> fetchConfigs();
    QCoro::Task<ServiceResult> sendTicket(QString body);
};
