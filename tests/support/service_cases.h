#pragma once

#include "tests/support/fake_backend.h"
#include "tests/support/service_bench.h"
#include "tests/support/service_outcome.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

// Tables of service calls against one FakeBackend: what each call sends, and how each reply ends.

using Form = QList<std::pair<QString, QString>>;

inline QByteArray utf8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

struct SentCase
{
    ServiceCall call = {};
    QByteArray method = {};
    QString path = {};
    std::optional<QByteArray> contentType = {}; // none: no Content-Type header
    std::optional<Form> form = {}; // decoded fields, in order
    std::optional<QByteArray> raw = {}; // the exact body
    std::optional<QString> token = QStringLiteral("tok-1");
};

struct OutcomeCase
{
    ServiceCall call = {};
    ScriptedReply reply = {};
    ServiceOutcome::Kind kind = ServiceOutcome::Kind::Value;
    QString text = {}; // exact failure text; for a described failure a part of its description
    bool described = false;
    Json json = {};
    bool networkDown = false;
    bool sent = true; // whether the request reaches the backend

    OutcomeCase &down()
    {
        networkDown = true;
        sent = false;
        return *this;
    }
    OutcomeCase &notSent()
    {
        sent = false;
        return *this;
    }
};

Q_DECLARE_METATYPE(SentCase)
Q_DECLARE_METATYPE(OutcomeCase)

inline OutcomeCase decoded(ServiceCall call, ScriptedReply reply, Json json)
{
    OutcomeCase c {std::move(call), std::move(reply)};
    c.json = std::move(json);
    return c;
}
inline OutcomeCase exactFailure(ServiceCall call, ScriptedReply reply, QString text)
{
    return OutcomeCase {std::move(call), std::move(reply), ServiceOutcome::Kind::Failure, std::move(text)};
}
inline OutcomeCase describedFailure(ServiceCall call, ScriptedReply reply, QString part = {})
{
    return OutcomeCase {std::move(call), std::move(reply), ServiceOutcome::Kind::Failure, std::move(part),
                        true};
}
inline OutcomeCase thrown(ServiceCall call, ScriptedReply reply, QString part = {})
{
    return OutcomeCase {std::move(call), std::move(reply), ServiceOutcome::Kind::Thrown, std::move(part)};
}

// Runs the call and checks the one request it sent.
inline void verifySent(const FakeBackend &backend, const SentCase &c)
{
    const ServiceOutcome o = runService(c.call);
    QVERIFY2(o.kind == ServiceOutcome::Kind::Value, qPrintable(o.describe()));

    QCOMPARE(backend.requests().size(), 1);
    const RecordedRequest &r = backend.requests().first();
    QCOMPARE(r.method, c.method);
    QCOMPARE(r.path, c.path);
    QVERIFY(!r.query.has_value());
    QCOMPARE(r.header("authorization"),
             std::optional<QByteArray>("Bearer " + c.token.value_or(QString()).toUtf8()));
    QCOMPARE(r.header("Content-Type"), c.contentType);
    if (c.form)
        QCOMPARE(FakeBackend::parseForm(r.body), *c.form);
    if (c.raw)
        QCOMPARE(r.body, *c.raw);
}

// Runs the call against the case's reply and checks how it ended.
inline void verifyOutcome(FakeBackend &backend, const OutcomeCase &c)
{
    backend.setDefaultReply(c.reply);
    if (c.networkDown)
        RequestFrame::setBaseUrlForTesting(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(FakeBackend::unusedPort())));

    const ServiceOutcome o = runService(c.call);

    QVERIFY2(o.kind == c.kind, qPrintable(o.describe()));
    switch (c.kind) {
    case ServiceOutcome::Kind::Value:
        QVERIFY2(o.json == c.json, o.json.dump().c_str());
        break;
    case ServiceOutcome::Kind::Failure:
        verifyFailureText(o.text, c.text, c.described);
        if (QTest::currentTestFailed())
            return;
        break;
    case ServiceOutcome::Kind::Thrown:
        QVERIFY2(o.requestError, qPrintable(o.text));
        QVERIFY2(!o.text.isEmpty() && o.text.contains(c.text), qPrintable(o.text));
        break;
    case ServiceOutcome::Kind::None:
        break;
    }
    QCOMPARE(backend.requests().isEmpty(), !c.sent);
}

// A test of a service's two tables: what each call sends (eachCallSendsItsRequest_data, rows of
// SentCase, each with its stored token) and how each reply ends (eachReplyEndsInItsOutcome_data, rows
// of OutcomeCase), every row against a ServiceBench of its own. A test derives from it and adds the
// two _data slots.
class ServiceCasesTest : public QObject
{
    Q_OBJECT

protected:
    // What the calls read besides the frame (the signed-in user): set before each row, reset after it.
    virtual void setUpRow() { }
    virtual void tearDownRow() { }

private slots:
    void init()
    {
        m_bench = std::make_unique<ServiceBench>();
        setUpRow();
    }
    void cleanup()
    {
        tearDownRow();
        m_bench.reset();
    }
    void eachCallSendsItsRequest()
    {
        QFETCH(SentCase, c);
        ServiceBench::token() = c.token;
        verifySent(m_bench->backend, c);
    }
    void eachReplyEndsInItsOutcome()
    {
        QFETCH(OutcomeCase, c);
        ServiceBench::token() = QStringLiteral("tok-1");
        verifyOutcome(m_bench->backend, c);
    }

private:
    std::unique_ptr<ServiceBench> m_bench;
};
