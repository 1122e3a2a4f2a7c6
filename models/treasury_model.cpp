/*
 * Reads treasury movements and the treasury reply, and writes a movement back as a request body,
 * while some keys are read only to check them.
 */
#include "models/treasury_model.h"

#include "models/json_rules.h"

using namespace JsonRules;

Treasury Treasury::fromJson(const Json &json)
{
    requireObject(json, "a treasury movement");
    Treasury t;
    // The ids, like "tx_paid" below, are read for their check alone; their values are dropped.
    requiredWhole(json, "tx_id");
    requiredWhole(json, "tx_seq");
    t.txAmount = requiredReal(json, "tx_amount");
    requiredReal(json, "tx_paid");
    t.txType = optionalText(json, "tx_type");
    t.txComment = optionalText(json, "tx_comment");
    t.txDateCreated = optionalText(json, "tx_dateCreated");
    return t;
}

Json Treasury::toJson() const
{
    Json json = Json::object();
    json["tx_amount"] = txAmount;
    json["tx_comment"] = JsonRules::textOrNull(txComment);
    json["tx_type"] = JsonRules::textOrNull(txType);
    return json;
}

TreasuryModel TreasuryModel::fromJson(const Json &json)
{
    requireObject(json, "the treasury reply");
    TreasuryModel model;
    model.treasury = optionalList<Treasury>(json, "treasury");
    optionalBool(json, "success");
    // Read after the list and not kept: a reply whose balance fails the check yields no model.
    requiredReal(json, "balance");
    optionalText(json, "message");
    return model;
}
