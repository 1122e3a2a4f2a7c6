// Sign-in, sign-up and the password reset against a failing backend: each fault ends in the
// error state with the connection message, and the form keeps what was typed.
#include "blocs/auth_bloc/auth_cubit.h"
#include "services/apis/request_frame.h"
#include "tests/support/backend_faults.h"
#include "tests/support/state_recorder.h"
#include "tests/support/wait_task.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Operation = std::function<QCoro::Task<>(AuthCubit &)>;

// Names only the kind of state. The test checks the message separately, because it goes through
// BackendFaults::matches() and not a plain comparison.
QString stateName(const AuthCubit::State &state)
{
    if (std::holds_alternative<AuthLoading>(state))
        return u"loading"_s;
    if (std::holds_alternative<AuthError>(state))
        return u"error"_s;
    if (std::holds_alternative<AuthSuccess>(state))
        return u"success"_s;
    return u"initial"_s;
}

} // namespace

// Lets QtTest store the std::function in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Operation)

class AuthFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachFaultFailsAndKeepsWhatWasTyped_data()
    {
        // Adds the leading columns, fault and message. The path and operation columns must follow,
        // since a row's values are streamed in column order.
        BackendFaults::addColumns();
        QTest::addColumn<QString>("path");
        QTest::addColumn<Operation>("operation");
        const FaultMessages connection {.all = u"تحقق من الإتصال بالإنترنت"_s};
        auto rows = [&](const QString &prefix, const QString &path, const Operation &operation) {
            // The callback appends the last two values to each row that addRows() creates. The
            // prefix keeps the row names of the three operations apart.
            BackendFaults::addRows(connection, false, prefix,
                                   [&](QTestData &row) { row << path << operation; });
        };
        rows(u"sign-in, "_s, u"/auth/login.php"_s, [](AuthCubit &c) { return c.loginUser(); });
        rows(u"sign-up, "_s, u"/auth/register.php"_s, [](AuthCubit &c) { return c.createUser(); });
        rows(u"reset, "_s, u"/auth/reset_password.php"_s, [](AuthCubit &c) { return c.resetPassword(); });
    }

    void eachFaultFailsAndKeepsWhatWasTyped()
    {
        QFETCH(BackendFault, fault);
        QFETCH(QString, message);
        QFETCH(QString, path);
        QFETCH(Operation, operation);
        // Each row gets its own backend, which applies the fault to the one path that the
        // operation calls.
        FaultyBackend backend(fault, {path});
        AuthCubit cubit;
        const QList<std::pair<TextField *, QString>> typed {
            {&cubit.nameController, u"هالة"_s},
            {&cubit.storeNameController, u"متجر هالة"_s},
            {&cubit.emailController, u"hala@shop.example"_s},
            {&cubit.addressController, u"أسوان"_s},
            {&cubit.phoneController, u"0122"_s},
            {&cubit.passwordController, u"pass-1234"_s},
            {&cubit.confirmPasswordController, u"pass-1234"_s}};
        for (const auto &[field, text] : typed)
            field->setText(text);
        // Attached after the fields are filled and before the operation starts, so the loading
        // state is the first entry expected.
        StateRecorder<AuthCubit> recorder(cubit, stateName);

        waitTask(operation(cubit));

        QCOMPARE(recorder.states, (QStringList {u"loading"_s, u"error"_s}));
        // value(0) gives a default AuthError if none was recorded, so the lookup cannot run out of
        // range.
        const QString shown = recorder.all<AuthError>().value(0).message;
        QVERIFY2(BackendFaults::matches(shown, message), qPrintable(shown));
        // Proves that the error came from the injected fault and not from a request that never
        // reached it. More than one request is allowed.
        QVERIFY(backend.faultyRequests() >= 1);
        for (const auto &[field, text] : typed)
            QCOMPARE(field->text(), text);
    }
};

QTEST_GUILESS_MAIN(AuthFaultsTest)
#include "auth_faults_test.moc"
