#pragma once

#include "services/apis/service_result.h"

#include <QString>

#include <optional>

// The signed-in user's shop, read from the "gym" object of the token check.
class Vendors
{
public:
    std::optional<QString> gymName;
    std::optional<QString> gymEmail;
    std::optional<QString> gymPhone;
    std::optional<QString> gymAddress;
    // Address of the shop's logo image.
    std::optional<QString> gymImage;
    std::optional<QString> gymCountry;
    // The symbol written after amounts ("ج.م"), not an ISO code.
    std::optional<QString> gymCurrency;
    std::optional<QString> gymDateCreated;

    // Throws JsonRules::FormatError / TypeError when a key breaks its rule.
    static Vendors fromJson(const Json &json);
};
