/*
 * Reads the shop record from JSON, keeping its texts as optional values.
 */
#include "models/vendors_model.h"

#include "models/json_rules.h"

using namespace JsonRules;

Vendors Vendors::fromJson(const Json &json)
{
    requireObject(json, "the shop");
    Vendors v;
    requiredWhole(json, "gym_id"); // must be there; not kept
    v.gymName = optionalText(json, "gym_name");
    v.gymEmail = optionalText(json, "gym_email");
    v.gymPhone = optionalText(json, "gym_phone");
    v.gymAddress = optionalText(json, "gym_address");
    v.gymImage = optionalText(json, "gym_image");
    // This key and the status below are checked but not kept, so a value that breaks its rule
    // still fails the whole record.
    optionalText(json, "gym_lastModified");
    optionalText(json, "gym_status");
    v.gymCountry = optionalText(json, "gym_country");
    v.gymCurrency = optionalText(json, "gym_currency");
    v.gymDateCreated = optionalText(json, "gym_dateCreated");
    return v;
}
