#pragma once

#include "services/apis/request_frame.h"
#include "services/apis/service_result.h"
#include "tests/support/wait_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QTest>

#include <exception>
#include <functional>

inline const QByteArray okJson = R"({"success":true,"message":"ok"})";
inline const QByteArray htmlPage = "<html><body>Server Error</body></html>";

// How a service call ended, for tests: the decoded reply, a failure text, no value, or thrown.
struct ServiceOutcome
{
    enum class Kind { Value, Failure, None, Thrown };
    Kind kind = Kind::None;
    Json json;
    QString text; // the failure text, or the thrown failure's description
    bool requestError = false; // thrown as RequestError

    static QString kindName(Kind k)
    {
        switch (k) {
        case Kind::Value:
            return QStringLiteral("value");
        case Kind::Failure:
            return QStringLiteral("failure");
        case Kind::None:
            return QStringLiteral("none");
        case Kind::Thrown:
            return QStringLiteral("thrown");
        }
        return {};
    }
    // For failure messages of QVERIFY2.
    QString describe() const
    {
        return kindName(kind) + u' ' + text + u' ' + QString::fromStdString(json.dump());
    }
};

// Starts a call and runs it to its end.
using ServiceCall = std::function<QCoro::Task<ServiceResult>()>;

inline ServiceOutcome runService(const ServiceCall &call)
{
    ServiceOutcome o;
    try {
        const ServiceResult r = waitTask(call());
        if (r.hasValue()) {
            o.kind = ServiceOutcome::Kind::Value;
            o.json = r.json();
        } else if (r.isFailure()) {
            o.kind = ServiceOutcome::Kind::Failure;
            o.text = r.failureText();
        }
    } catch (const RequestError &e) {
        o.kind = ServiceOutcome::Kind::Thrown;
        o.requestError = true;
        o.text = e.description();
    } catch (const std::exception &e) {
        o.kind = ServiceOutcome::Kind::Thrown;
        o.text = QString::fromUtf8(e.what());
    }
    return o;
}

// An exact failure text, or a described one: "error " and a description holding part.
inline void verifyFailureText(const QString &text, const QString &expected, bool described)
{
    if (described) {
        QVERIFY2(text.startsWith(QStringLiteral("error ")) && text.size() > 6, qPrintable(text));
        QVERIFY2(text.contains(expected), qPrintable(text));
    } else {
        QCOMPARE(text, expected);
    }
}
