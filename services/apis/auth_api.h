#pragma once

#include "models/users_model.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The backend area "auth": token check, sign-in, password reset and sign-up. Create one per call.
class AuthApi
{
public:
    // The signed-in user and shop for the stored token.
    QCoro::Task<ServiceResult> tokenChecker();
    // Sends the record's e-mail and password; the reply carries the token.
    QCoro::Task<ServiceResult> loginUser(Users user);
    QCoro::Task<ServiceResult> resetPassword(QString email);
    // A new shop with its owner; the logo is sent only when a non-empty path is given.
    QCoro::Task<ServiceResult> createOwner(QString address, QString shopName, std::optional<QString> logoPath,
                                           Users user);
};
