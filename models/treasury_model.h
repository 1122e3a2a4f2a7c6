#pragma once

#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <optional>

// One cash-box movement.
class Treasury
{
public:
    double txAmount = 0;
    std::optional<QString> txComment;
    std::optional<QString> txType;
    // "YYYY-MM-DD hh:mm:ss"; the first ten characters are the date.
    std::optional<QString> txDateCreated;

    static Treasury fromJson(const Json &json);
    Json toJson() const;
};

// The treasury reply.
class TreasuryModel
{
public:
    // None when the reply has no "treasury".
    std::optional<QList<Treasury>> treasury;

    // Fails without a numeric "balance".
    static TreasuryModel fromJson(const Json &json);
};
