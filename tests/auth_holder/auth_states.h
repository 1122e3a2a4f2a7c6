/*
 * Turns AuthCubit states and form fields into plain strings, so that a test can compare a whole
 * run or a whole form in one step. StateLog records states through describe(), while fillFields(),
 * fieldTexts() and noFields share one field order that has to stay the same in all of them.
 * runOp() lets a data row choose the operation to start.
 */
#pragma once

#include "blocs/auth_bloc/auth_cubit.h"
#include "tests/support/state_recorder.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QStringList>

#include <type_traits>
#include <variant>

// One line per state, so a test compares whole sequences.
inline QString describe(const AuthCubit::State &state)
{
    // The last branch takes any remaining type and reads its message, so a new state without that
    // member stops the build here.
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AuthInitial>)
                return QStringLiteral("Initial");
            else if constexpr (std::is_same_v<S, AuthLoading>)
                return QStringLiteral("Loading");
            else if constexpr (std::is_same_v<S, AuthSuccess>)
                return (s.navigate ? QStringLiteral("Success+go: ") : QStringLiteral("Success: "))
                    + s.message;
            else
                return QStringLiteral("Error: ") + s.message;
        },
        state);
}

// Every state the holder emits, in order, described as above.
struct StateLog : StateRecorder<AuthCubit>
{
    explicit StateLog(AuthCubit &cubit)
        : StateRecorder(cubit, describe)
    { }
};

// The seven fields in the order the holder declares them.
inline QStringList fieldTexts(const AuthCubit &c)
{
    return {c.nameController.text(),   c.storeNameController.text(), c.emailController.text(),
            c.phoneController.text(),  c.passwordController.text(),  c.confirmPasswordController.text(),
            c.addressController.text()};
}

inline void fillFields(AuthCubit &c, const QStringList &texts)
{
    // Must list the fields in the order of fieldTexts(), or texts written by one would be read
    // back in other positions by the other.
    TextField *fields[]
        = {&c.nameController,     &c.storeNameController,       &c.emailController,  &c.phoneController,
           &c.passwordController, &c.confirmPasswordController, &c.addressController};
    // value(i) gives an empty string past the end of the list, so a short list clears the
    // remaining fields.
    for (int i = 0; i < 7; ++i)
        fields[i]->setText(texts.value(i));
}

// A null QString equals an empty one, so this matches cleared fields of either kind.
inline const QStringList noFields = QStringList(7, QString());

enum class AuthOp { signIn, signUp, reset };
Q_DECLARE_METATYPE(AuthOp)

inline QCoro::Task<> runOp(AuthCubit &c, AuthOp op)
{
    // Reset leaves the switch for the final return, which gives every path a task to return.
    switch (op) {
    case AuthOp::signIn:
        return c.loginUser();
    case AuthOp::signUp:
        return c.createUser();
    case AuthOp::reset:
        break;
    }
    return c.resetPassword();
}
