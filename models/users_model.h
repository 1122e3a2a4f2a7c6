#pragma once

#include "models/transactions_model.h"
#include "services/apis/service_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The dashboard's pages, in dashboard order; the dashboard maps each to its page.
enum class AppScreen { cashier, transactions, products, clients, employees };

// One attendance log of a user.
class AttendanceModel
{
public:
    // "2025-03-01 09:12:40"
    std::optional<QString> startDate;
    // Absent while the log is open.
    std::optional<QString> endDate;
    std::optional<bool> isLate;

    // Throws JsonRules::FormatError / TypeError when a key breaks its rule.
    static AttendanceModel fromJson(const Json &json);
};

// A user of the shop: the owner or an employee.
class Users
{
public:
    std::optional<qint64> userId;
    std::optional<QString> userName;
    // "owner", "admin" or "employee".
    std::optional<QString> userType;
    std::optional<QString> userEmail;
    // Set by the sign-in and sign-up forms only; never read from a reply.
    std::optional<QString> userPassword;
    std::optional<QString> userPhone;
    // The amount as the backend sends it.
    std::optional<QString> userSalary;
    std::optional<QString> userStatus;
    std::optional<QString> userCountry;
    std::optional<QString> userAddress;
    // YYYY-MM-DD
    std::optional<QString> userDob;
    // Two times joined by "-".
    std::optional<QString> userShift;
    // None when the reply had no "user_permissions".
    std::optional<QStringList> userPermissions;
    QList<AttendanceModel> attendance;
    std::optional<QString> userLastAccess;
    std::optional<QString> userDateCreated;
    QList<Transactions> transactions;

    // Throws JsonRules::FormatError / TypeError when a key (or an embedded record) breaks its rule.
    static Users fromJson(const Json &json);

    // Form fields of the sign-in: "user_email", "user_password". Unset fields are null.
    Json loginJson() const;
    // Multipart fields of the sign-up, "user_currency" from AppGlobals::currency. Unset fields are
    // null (sent as the text "null").
    Json ownerCreationJson(const QString &address, const QString &shopName) const;
    // Multipart fields of an employee save; "user_id" only with an id. Throws MissingFieldError
    // without a permission list.
    Json manageEmployeeJson() const;

    // The owner passes every test; anyone else needs the key in their list.
    bool hasPermission(const QString &key) const;
    // The pages this user may open, in dashboard order.
    QList<AppScreen> allowedScreens() const;
    // Today's attendance: present, late or absent.
    QString attStatus() const;
    // Cash plus bank over the user's transactions; sale returns, purchases and cash-outs count
    // negative.
    double getBalance() const;
};

// The employees-list reply.
class UsersModel
{
public:
    // None when the reply had no "employees" (not the same as an empty list).
    std::optional<QList<Users>> employees;

    // Throws JsonRules::FormatError / TypeError when a key or an employee breaks its rule.
    static UsersModel fromJson(const Json &json);
};
