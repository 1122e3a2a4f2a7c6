#pragma once

#include "services/apis/request_frame.h"
#include "services/apis/service_result.h"
#include "src/app_secured.h"
#include "tests/support/fake_backend.h"
#include "tests/support/service_outcome.h"
#include "tests/support/wait_task.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

#include <optional>
#include <utility>

Q_DECLARE_METATYPE(ServiceCall)
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(ServiceOutcome)

// Ordered name/value pairs of a form or multipart body.
using SentFields = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(SentFields)

// Expected outcomes in a table.
inline ServiceOutcome decodedOutcome(Json json)
{
    ServiceOutcome o;
    o.kind = ServiceOutcome::Kind::Value;
    o.json = std::move(json);
    return o;
}
inline ServiceOutcome failureOutcome(QString text)
{
    ServiceOutcome o;
    o.kind = ServiceOutcome::Kind::Failure;
    o.text = std::move(text);
    return o;
}

// Columns of a reply table: the call, the reply the backend gives, the expected outcome and how many
// requests go out.
inline void addReplyColumns()
{
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<ServiceOutcome>("expected"); // a Failure with text "error " stands for any described one
    QTest::addColumn<int>("sent");
}

// Runs the current row of a reply table against backend.
inline void verifyReplyRow(FakeBackend &backend)
{
    QFETCH(ServiceCall, call);
    QFETCH(ScriptedReply, reply);
    QFETCH(ServiceOutcome, expected);
    QFETCH(int, sent);

    backend.enqueue(reply);
    const ServiceOutcome outcome = runService(call);
    QCOMPARE(backend.requests().size(), sent);
    QCOMPARE(outcome.kind, expected.kind);
    if (expected.kind == ServiceOutcome::Kind::Value)
        QVERIFY2(outcome.json == expected.json, outcome.json.dump().c_str());
    if (expected.text == QStringLiteral("error "))
        QVERIFY2(outcome.text.startsWith(QStringLiteral("error ")) && outcome.text.size() > 6,
                 qPrintable(outcome.text));
    else
        QCOMPARE(outcome.text, expected.text);
}

// One fake backend and one fake rate service on loopback, the frame pointed at both, and a stored
// token the test can change. Create one per test function.
class ServiceBench
{
public:
    ServiceBench()
    {
        token() = QStringLiteral("tok-1");
        tokenFails() = false;
        RequestFrame::setBaseUrlForTesting(backend.url());
        RequestFrame::setCurrencyUrlForTesting(rates.url());
        RequestFrame::setTokenSourceForTesting(&readToken);
    }
    ~ServiceBench()
    {
        RequestFrame::setBaseUrlForTesting({});
        RequestFrame::setCurrencyUrlForTesting({});
        RequestFrame::setTokenSourceForTesting({});
    }
    ServiceBench(const ServiceBench &) = delete;
    ServiceBench &operator=(const ServiceBench &) = delete;

    static std::optional<QString> &token()
    {
        static std::optional<QString> value;
        return value;
    }
    // Makes the token read throw, as a locked secure store does.
    static bool &tokenFails()
    {
        static bool value = false;
        return value;
    }

    // The fields of a form or multipart request, by its content type.
    static SentFields fieldsOf(const RecordedRequest &request)
    {
        const QByteArray type = request.header("Content-Type").value_or(QByteArray());
        if (type.startsWith("multipart/form-data")) {
            SentFields fields;
            for (const MultipartPart &part : FakeBackend::parseMultipart(request))
                fields.append({part.name(), QString::fromUtf8(part.data)});
            return fields;
        }
        return FakeBackend::parseForm(request.body);
    }

    FakeBackend backend;
    FakeBackend rates;

private:
    static QCoro::Task<std::optional<QString>> readToken()
    {
        if (tokenFails())
            throw SecureStoreError(SecureStoreError::Kind::Refused);
        co_return token();
    }
};
