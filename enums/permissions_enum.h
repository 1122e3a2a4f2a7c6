#pragma once

#include <QList>
#include <QString>

// The permission keys a user can hold. A user's keys travel as one comma-separated text.
class PermissionEnum
{
public:
    enum Value {
        cashier,
        inventory,
        returns,
        clients,
        clientsAdd,
        clientsEdit,
        products,
        productsAdd,
        productsEdit,
        storage,
        transactions,
        transactionsEdit,
        treasury,
        treasuryManage,
        employees,
        employeesAdd,
        employeesEdit,
        employeesHr,
        reports,
        ai,
    };

    constexpr PermissionEnum(Value value)
        : _value(value)
    { }

    constexpr Value value() const { return _value; }
    // The value's name, e.g. "clientsAdd".
    QString name() const;
    // The text stored in a user's permission list and sent to the backend, e.g. "clients_add".
    QString key() const;
    // An emoji, a space and the Arabic words shown when permissions are edited.
    QString label() const;
    // "PermissionEnum." followed by the name.
    QString toString() const;

    // All twenty values in declaration order.
    static QList<PermissionEnum> allPermissions();

    friend constexpr bool operator==(PermissionEnum a, PermissionEnum b) { return a._value == b._value; }

private:
    Value _value;
};
