#pragma once

#include "blocs/state_holder.h"
#include "blocs/text_field.h"
#include "services/apis/service_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

struct AuthInitial
{
};
struct AuthLoading
{
};
// navigate: true after sign-in and sign-up, false after a password-reset request.
struct AuthSuccess
{
    QString message;
    bool navigate = false;
};
struct AuthError
{
    QString message;
};

// Sign-in, sign-up and password reset. Owns the fields of the three forms, which share them.
class AuthCubit : public Cubit<AuthInitial, AuthLoading, AuthSuccess, AuthError>
{
    Q_OBJECT
public:
    explicit AuthCubit(QObject *parent = nullptr);

    // The nearest AuthCubit provided at or above context.
    static AuthCubit *get(const QObject *context);

    // Each operation completes once its reply is handled; the token store and the clearing that
    // follow a success run on without being waited for. None of them throws.
    QCoro::Task<> loginUser();
    QCoro::Task<> createUser();
    QCoro::Task<> resetPassword();
    // Stores the token when one is given, then empties every field. A store that fails leaves
    // the fields as they are.
    QCoro::Task<> clearAndSave(std::optional<QString> token = std::nullopt);

    // The shop logo for the sign-up; the form offers no way to pick one.
    std::optional<QString> image;
    TextField nameController;
    TextField storeNameController;
    TextField emailController;
    TextField phoneController;
    TextField passwordController;
    // Read only by the page's confirmation check.
    TextField confirmPasswordController;
    TextField addressController;

private:
    enum class Operation { signIn, signUp, reset };
    void receive(const ServiceResult &reply, Operation operation);
};
