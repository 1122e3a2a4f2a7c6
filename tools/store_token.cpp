// Signs in against the configured backend and keeps the token in the secure store, as the
// application's own sign-in does. The password is read from standard input.
#include "models/users_model.h"
#include "services/apis/auth_api.h"
#include "src/app_secured.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pos_store_token EMAIL < password\n");
        return 2;
    }
    QTextStream in(stdin);
    Users login;
    login.userEmail = QString::fromLocal8Bit(argv[1]);
    login.userPassword = in.readLine();
    QTimer::singleShot(0, &app, [login]() -> QCoro::Task<> {
        const ServiceResult r = co_await AuthApi().loginUser(login);
        if (!r.hasValue() || r.successIsFalse() || !r.json().contains("user_token")) {
            std::fprintf(stderr, "sign-in refused\n");
            QCoreApplication::exit(1);
            co_return;
        }
        co_await AppSecured::saveString(QString::fromStdString(r.json()["user_token"].get<std::string>()));
        QCoreApplication::exit(0);
    });
    return app.exec();
}
