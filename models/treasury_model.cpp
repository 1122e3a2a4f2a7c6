#include "models/treasury_model.h"

#include "models/json_rules.h"

using namespace JsonRules;

Treasury Treasury::fromJson(const Json &json)
{
    requireObject(json, "a treasury movement");
    Treasury t;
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
    json["tx_comment"] = txComment ? JsonRules::toJson(*txComment) : Json(nullptr);
    json["tx_type"] = txType ? JsonRules::toJson(*txType) : Json(nullptr);
    return json;
}

TreasuryModel TreasuryModel::fromJson(const Json &json)
{
    requireObject(json, "the treasury reply");
    TreasuryModel model;
    if (const Json *list = optionalArray(json, "treasury")) {
        QList<Treasury> movements;
        for (const Json &element : *list)
            movements.append(Treasury::fromJson(element));
        model.treasury = std::move(movements);
    }
    optionalBool(json, "success");
    requiredReal(json, "balance");
    optionalText(json, "message");
    return model;
}
