#pragma once

#include "blocs/state_holder.h"

#include <QString>

struct AuthInitial {};
struct AuthLoading {};
struct AuthSuccess {};
struct AuthError { QString message; };

// Sign-in, sign-up and password reset.
class AuthCubit : public Cubit<AuthInitial, AuthLoading, AuthSuccess, AuthError>
{
    Q_OBJECT
public:
    explicit AuthCubit(QObject *parent = nullptr) : Cubit(parent) {}
};
