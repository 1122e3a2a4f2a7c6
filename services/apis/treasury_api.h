#pragma once

#include "services/apis/service_result.h"

#include <QCoroTask>

// The cash-box movements. Stateless: create one for each call.
class TreasuryApi
{
public:
    QCoro::Task<ServiceResult> fetchTreasury() const;
};
