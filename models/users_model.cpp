/*
 * Turns user, attendance and employees JSON into records, builds the bodies for sign-in, sign-up
 * and employee saves, and works out a user's pages, attendance and balance. UsersModel::fromJson
 * reads the employees through Users::fromJson, which in turn reads the embedded transactions and
 * attendance logs. attStatus and getBalance then walk those two lists, and allowedScreens asks
 * hasPermission about each page. Missing transactions or logs become empty lists, while missing
 * permissions or employees stay unset, and callers can tell that from empty.
 */
#include "models/users_model.h"

#include "enums/permissions_enum.h"
#include "enums/transaction_kinds.h"
#include "models/app_clock.h"
#include "models/json_rules.h"
#include "src/app_globals.h"

using namespace Qt::Literals::StringLiterals;
using namespace JsonRules;

AttendanceModel AttendanceModel::fromJson(const Json &json)
{
    requireObject(json, "an attendance log");
    AttendanceModel a;
    // Here and in the other readers, a read whose result is dropped still applies the key's rule,
    // so a malformed value fails the whole record.
    optionalInt(json, "log_id");
    a.startDate = optionalText(json, "log_dateStarted");
    a.endDate = optionalText(json, "log_dateEnded");
    optionalText(json, "log_training");
    a.isLate = optionalBool(json, "is_late");
    return a;
}

Users Users::fromJson(const Json &json)
{
    requireObject(json, "a user");
    Users u;
    u.userId = requiredWhole(json, "user_id");
    u.userName = optionalText(json, "user_name");
    u.userEmail = optionalText(json, "user_email");
    u.userType = optionalText(json, "user_type");
    u.userPhone = optionalText(json, "user_phone");
    u.userSalary = optionalText(json, "user_salary");
    u.userLastAccess = optionalText(json, "user_lastAccess");
    u.userDob = optionalText(json, "user_dob");
    u.userShift = optionalText(json, "user_shift");
    u.userAddress = optionalText(json, "user_address");
    u.userStatus = optionalText(json, "user_status");
    u.userCountry = optionalText(json, "user_country");
    u.userDateCreated = optionalText(json, "user_dateCreated");
    optionalText(json, "user_image");

    const auto permissions = json.find("user_permissions");
    // An absent or null value leaves the list unset, which makes manageEmployeeJson throw; a blank
    // text gives a list that is set but empty.
    if (permissions != json.end() && !permissions->is_null()) {
        QStringList keys;
        // The keys come as one comma-separated text. Trimming and skipping empty pieces turns "a,
        // b,," into the two keys a and b, so a stray space cannot defeat the exact match in
        // hasPermission.
        for (const QString &piece : textForm(*permissions).split(u',')) {
            const QString key = piece.trimmed();
            if (!key.isEmpty())
                keys.append(key);
        }
        u.userPermissions = keys;
    }

    u.transactions = optionalList<Transactions>(json, "transactions").value_or(QList<Transactions>());
    u.attendance = optionalList<AttendanceModel>(json, "attendance").value_or(QList<AttendanceModel>());
    return u;
}

Json Users::loginJson() const
{
    Json json = Json::object();
    json["user_email"] = textOrNull(userEmail);
    json["user_password"] = textOrNull(userPassword);
    return json;
}

Json Users::ownerCreationJson(const QString &address, const QString &shopName) const
{
    Json json = Json::object();
    json["gym_name"] = JsonRules::toJson(shopName);
    json["gym_address"] = JsonRules::toJson(address);
    json["user_name"] = textOrNull(userName);
    json["user_email"] = textOrNull(userEmail);
    json["user_phone"] = textOrNull(userPhone);
    json["user_password"] = textOrNull(userPassword);
    json["user_country"] = textOrNull(userCountry);
    json["user_currency"] = JsonRules::toJson(AppGlobals::currency);
    return json;
}

Json Users::manageEmployeeJson() const
{
    // Only an unset list is refused. An empty one passes and is sent as an empty text.
    if (!userPermissions)
        throw MissingFieldError("an employee save needs a permission list");
    Json json = Json::object();
    if (userId)
        json["user_id"] = JsonRules::toJson(QString::number(*userId));
    json["user_salary"] = textOrNull(userSalary);
    json["user_type"] = textOrNull(userType);
    json["user_address"] = textOrNull(userAddress);
    json["user_country"] = textOrNull(userCountry);
    json["user_email"] = textOrNull(userEmail);
    json["user_name"] = textOrNull(userName);
    json["user_phone"] = textOrNull(userPhone);
    json["user_dob"] = textOrNull(userDob);
    json["user_shift"] = textOrNull(userShift);
    json["user_permissions"] = JsonRules::toJson(userPermissions->join(u','));
    return json;
}

bool Users::hasPermission(const QString &key) const
{
    // Tested before the list, so an owner passes even when the reply carried no permissions.
    if (userType == u"owner"_s)
        return true;
    return userPermissions && userPermissions->contains(key);
}

QList<AppScreen> Users::allowedScreens() const
{
    // The order of this table is the order of the result.
    static const std::pair<PermissionEnum, AppScreen> pages[] = {
        {PermissionEnum::cashier, AppScreen::cashier},
        {PermissionEnum::transactions, AppScreen::transactions},
        {PermissionEnum::products, AppScreen::products},
        {PermissionEnum::clients, AppScreen::clients},
        {PermissionEnum::employees, AppScreen::employees},
    };
    QList<AppScreen> screens;
    for (const auto &[permission, screen] : pages) {
        if (hasPermission(permission.key()))
            screens.append(screen);
    }
    return screens;
}

QString Users::attStatus() const
{
    const QString today = AppClock::now().date().toString(Qt::ISODate);
    for (const AttendanceModel &log : attendance) {
        // A log without a start date says nothing about today.
        if (!log.startDate)
            continue;
        // The part before the first space is the date: "2025-03-01 09:12:40" gives "2025-03-01".
        // The first log of today decides, and later ones are not looked at.
        if (log.startDate->section(u' ', 0, 0) != today)
            continue;
        // A log of today without a lateness flag counts as absent, the same answer as no log at
        // all.
        if (!log.isLate)
            return u"غائب"_s;
        return *log.isLate ? u"متأخر"_s : u"حاضر"_s;
    }
    return u"غائب"_s;
}

double Users::getBalance() const
{
    double balance = 0.0;
    for (const Transactions &tx : transactions) {
        // Parsed transactions always carry both amounts.
        const double paid = tx.transactionCashAmount.value_or(0.0) + tx.transactionBankAmount.value_or(0.0);
        const TransactionKinds::Kind *kind = TransactionKinds::of(tx.transactionType);
        // With cash 30 and bank 20, a kind of sign -1 takes 50 off the balance; a type that
        // matches no kind adds the 50.
        balance += kind ? kind->balanceSign * paid : paid;
    }
    return balance;
}

UsersModel UsersModel::fromJson(const Json &json)
{
    requireObject(json, "the employees reply");
    UsersModel m;
    optionalBool(json, "success");
    optionalText(json, "message");
    m.employees = optionalList<Users>(json, "employees");
    return m;
}
