/*
 * Sends the ShowTreasury request through RequestFrame, without body or reader.
 */
#include "services/apis/treasury_api.h"

#include "services/apis/request_frame.h"

QCoro::Task<ServiceResult> TreasuryApi::fetchTreasury() const
{
    return RequestFrame::send(EndpointId::ShowTreasury);
}
