#pragma once

#include <QString>

// The four operations of the till, in the order the till offers them.
enum class OperationType { sale, inventory, saleReturn, inventoryReturn };

// The transaction type text the backend knows the operation by.
inline QString operationTypeText(OperationType type)
{
    using namespace Qt::Literals::StringLiterals;
    switch (type) {
    case OperationType::sale:
        return u"sale"_s;
    case OperationType::inventory:
        return u"inventory"_s;
    case OperationType::saleReturn:
        return u"sale_return"_s;
    case OperationType::inventoryReturn:
        return u"inventory_return"_s;
    }
    return {};
}
