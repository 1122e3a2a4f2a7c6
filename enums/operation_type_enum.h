#pragma once

#include "enums/transaction_kinds.h"

#include <QString>

// The four operations of the till, in the order the till offers them.
enum class OperationType { sale, inventory, saleReturn, inventoryReturn };

// The kind of transaction the operation records.
constexpr TransactionKinds::Id operationKind(OperationType type)
{
    switch (type) {
    case OperationType::sale:
        return TransactionKinds::sale;
    case OperationType::inventory:
        return TransactionKinds::inventory;
    case OperationType::saleReturn:
        return TransactionKinds::saleReturn;
    case OperationType::inventoryReturn:
        return TransactionKinds::inventoryReturn;
    }
    return TransactionKinds::sale;
}

// The transaction type text the backend knows the operation by.
inline QString operationTypeText(OperationType type)
{
    return TransactionKinds::kind(operationKind(type)).wire;
}
