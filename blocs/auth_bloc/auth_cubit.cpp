#include "blocs/auth_bloc/auth_cubit.h"

#include "blocs/provider.h"
#include "blocs/reply_outcome.h"
#include "models/json_rules.h"
#include "models/users_model.h"
#include "services/apis/auth_api.h"
#include "src/app_globals.h"
#include "src/app_secured.h"

#include <QPointer>
#include <QtDebug>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString connectionMessage = u"تحقق من الإتصال بالإنترنت"_s;

// Runs apart from the holder: the page, and the holder with it, may end as soon as it sees the
// success, while the token must still reach the store.
QCoro::Task<> storeThenClear(QPointer<AuthCubit> self, std::optional<QString> token)
{
    if (token) {
        try {
            co_await AppSecured::saveString(*token);
        } catch (const std::exception &e) {
            // The store's own description; it never holds the token.
            qDebug("sign-in: token not stored: %s", e.what());
            co_return;
        }
    }
    if (!self)
        co_return;
    self->nameController.clear();
    self->storeNameController.clear();
    self->emailController.clear();
    self->addressController.clear();
    self->phoneController.clear();
    self->passwordController.clear();
    self->confirmPasswordController.clear();
}

} // namespace

AuthCubit::AuthCubit(QObject *parent)
    : Cubit(parent)
{ }

AuthCubit *AuthCubit::get(const QObject *context)
{
    return lookup<AuthCubit>(context);
}

QCoro::Task<> AuthCubit::loginUser()
{
    QPointer<AuthCubit> self(this);
    emitState(AuthLoading {});
    Users user;
    user.userEmail = emailController.text().trimmed();
    user.userPassword = passwordController.text();
    const ServiceResult reply = co_await orNone(AuthApi().loginUser(std::move(user)));
    if (self)
        receive(reply, Operation::signIn);
}

QCoro::Task<> AuthCubit::createUser()
{
    QPointer<AuthCubit> self(this);
    emitState(AuthLoading {});
    Users user;
    user.userName = nameController.text().trimmed();
    user.userEmail = emailController.text().trimmed();
    user.userPhone = phoneController.text().trimmed();
    user.userPassword = passwordController.text();
    user.userCountry = AppGlobals::country.toLower().trimmed();
    QString address = addressController.text().trimmed();
    QString shopName = storeNameController.text().trimmed();
    const ServiceResult reply = co_await orNone(
        AuthApi().createOwner(std::move(address), std::move(shopName), image, std::move(user)));
    if (self)
        receive(reply, Operation::signUp);
}

QCoro::Task<> AuthCubit::resetPassword()
{
    QPointer<AuthCubit> self(this);
    emitState(AuthLoading {});
    const ServiceResult reply = co_await orNone(AuthApi().resetPassword(emailController.text().trimmed()));
    if (self)
        receive(reply, Operation::reset);
}

QCoro::Task<> AuthCubit::clearAndSave(std::optional<QString> token)
{
    return storeThenClear(QPointer<AuthCubit>(this), std::move(token));
}

void AuthCubit::receive(const ServiceResult &reply, Operation operation)
{
    // A failure of the request or of its decoding, or a reply without a text "message", is the
    // connection's; a decoded reply is judged by "success" alone.
    constexpr ReplyRule rule {.success = ReplyRule::onlyTrueAccepts, .message = ReplyRule::messageRequired};
    const ReplyOutcome outcome = ReplyOutcome::of(reply, rule, connectionMessage);
    if (!outcome.isAccepted()) {
        emitState(AuthError {outcome.text});
        return;
    }
    const QString &text = outcome.text;
    const Json &json = reply.json();

    // Null counts as no token; any other kind is not stored.
    std::optional<QString> token;
    bool unusableToken = false;
    if (operation != Operation::reset) {
        const auto t = json.find("user_token");
        if (t != json.end() && t->is_string())
            token = JsonRules::toQString(t->get_ref<const std::string &>());
        else if (t != json.end() && !t->is_null())
            unusableToken = true;
    }

    QPointer<AuthCubit> self(this);
    emitState(AuthSuccess {text, operation != Operation::reset});
    if (unusableToken) {
        if (self && operation == Operation::signIn)
            emitState(AuthError {connectionMessage});
        return;
    }
    // Not awaited: the success is out already, and the splash screen reads the token only later,
    // through the same store, whose operations run in the order they were issued.
    static_cast<void>(storeThenClear(self, std::move(token)));
}
