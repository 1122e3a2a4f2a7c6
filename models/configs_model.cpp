/*
 * Turns the configuration reply into plain fields whose defaults cover what the backend leaves
 * out: absent flags read as false, and an absent maintenance text keeps the built-in message.
 */
#include "models/configs_model.h"

#include "models/json_rules.h"

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

QString ConfigsModel::defaultMaintenanceMessage()
{
    return u"التطبيق تحت الصيانة حالياً، سنعود قريباً \U0001F6E0\uFE0F"_s;
}

ConfigsModel ConfigsModel::fromJson(const Json &json)
{
    requireObject(json, "the configuration");
    ConfigsModel c;
    c.updateNeeded = optionalBool(json, "update_needed").value_or(false);
    c.isForced = optionalBool(json, "is_forced").value_or(false);
    c.isMaintenance = optionalBool(json, "is_maintenance").value_or(false);
    // Checked and then dropped, like "message" and "announcement" below.
    optionalBool(json, "is_dismissable");
    optionalText(json, "message");
    if (auto message = optionalText(json, "maintenance_message"))
        c.maintenanceMessage = *message;
    c.latestVersion = optionalText(json, "latest_version");
    c.link = optionalText(json, "link");
    optionalText(json, "announcement");
    // A single entry that is not a text rejects the whole configuration; without a list,
    // newFeatures stays empty.
    if (const Json *features = optionalArray(json, "new_features")) {
        for (const Json &feature : *features) {
            if (!feature.is_string())
                throw TypeError("\"new_features\" holds a value that is not a text");
            c.newFeatures.append(toQString(feature.get_ref<const std::string &>()));
        }
    }
    return c;
}
