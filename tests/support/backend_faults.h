#pragma once

#include "tests/support/fake_backend.h"

#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTestData>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

// The faults a shop's backend shows, one table for the tests of every state holder.
enum class BackendFault {
    Down, // nothing listens
    ServerError, // status 500 with a server's HTML page
    Garbage, // status 200 with bytes that are no JSON
    Truncated, // the reply announces its length, sends half and closes
    Late, // a correct answer, after the holder's time limit
};
Q_DECLARE_METATYPE(BackendFault)

// What a holder shows for each fault: the same text for all of them unless a fault names its own.
// A text ending in "…" stands for any message that begins with the text before it (a failure
// text with the HTTP client's or the JSON reader's description).
struct FaultMessages
{
    QString all;
    std::optional<QString> down = {};
    std::optional<QString> serverError = {};
    std::optional<QString> garbage = {};
    std::optional<QString> truncated = {};
    std::optional<QString> late = {};

    QString of(BackendFault fault) const;
};

namespace BackendFaults {

// How long the Late fault keeps its answer back; the holder's limit is set below it for the test.
constexpr std::chrono::milliseconds lateBy {1500};

// The columns "fault" (BackendFault) and "message" (QString) of a fault table.
void addColumns();
// One row per fault, named prefix + the fault's name; the row "after the time limit" only where
// the holder has a limit. extra appends the values of the caller's further columns.
void addRows(const FaultMessages &messages, bool withTimeLimit = false, const QString &prefix = {},
             const std::function<void(QTestData &)> &extra = {});

QString name(BackendFault fault);

// Whether shown is what expected (a text from FaultMessages) stands for.
bool matches(const QString &shown, const QString &expected);

// A fault test's opening: the request frame gets a token without the keyring, the owner is signed in.
void signInOwner();

// What a fault test records of a holder's state: "loading", "loaded", "failure", "success" or "initial".
template<class Loading, class Loaded, class Failure, class Success> struct StateNames
{
    template<class State> QString operator()(const State &state) const
    {
        if (std::holds_alternative<Loading>(state))
            return QStringLiteral("loading");
        if (std::holds_alternative<Loaded>(state))
            return QStringLiteral("loaded");
        if (std::holds_alternative<Failure>(state))
            return QStringLiteral("failure");
        if (std::holds_alternative<Success>(state))
            return QStringLiteral("success");
        return QStringLiteral("initial");
    }
};

// The table of a holder's operations under every fault. Besides "fault" and "message", a row names
// the path that fails, the operation and the states the holder goes through. A test declares
// Operation as a metatype before it adds the columns.
template<class Holder, class Loading, class Loaded, class Failure, class Success> struct HolderFaults
{
    using Operation = std::function<QCoro::Task<>(Holder &)>;
    using StateName = StateNames<Loading, Loaded, Failure, Success>;

    struct Row
    {
        BackendFault fault;
        QString message;
        QString path;
        Operation operation;
        QStringList states;
    };

    static void addColumns()
    {
        BackendFaults::addColumns();
        QTest::addColumn<QString>("path");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("states");
    }
    // One row per fault of one operation, named prefix + the fault's name.
    static void addRows(const QString &prefix, const FaultMessages &messages, bool withTimeLimit,
                        const QString &path, const Operation &operation, const QStringList &states)
    {
        BackendFaults::addRows(messages, withTimeLimit, prefix,
                               [&](QTestData &row) { row << path << operation << states; });
    }
    // The current row.
    static Row row()
    {
        QFETCH(BackendFault, fault);
        QFETCH(QString, message);
        QFETCH(QString, path);
        QFETCH(Operation, operation);
        QFETCH(QStringList, states);
        return {fault, message, path, operation, states};
    }
};

} // namespace BackendFaults

// While it lives, the request frame (and the currency-rate address) talks to a fake backend that
// answers with the fault every request whose path ends with one of the faulty paths (all when
// none are given) and every other request with its healthy reply (an envelope whose "success" is
// true unless set). Points the frame back where it was when it ends.
class FaultyBackend
{
public:
    explicit FaultyBackend(BackendFault fault, QStringList faultyPaths = {});
    ~FaultyBackend();
    FaultyBackend(const FaultyBackend &) = delete;
    FaultyBackend &operator=(const FaultyBackend &) = delete;

    // The reply to requests that are not faulty whose path ends with pathEnd.
    void answer(const QString &pathEnd, ScriptedReply reply);
    // The reply the fault would carry were it whole (Truncated and Late send it); an envelope with
    // "success" true by default.
    void setFaultyBody(const QByteArray &json);

    FakeBackend &fake() { return m_fake; }
    // Requests that met the fault (for Down, the ones that would have).
    int faultyRequests() const;

private:
    bool isFaulty(const QString &path) const;
    ScriptedReply faulty() const;

    BackendFault m_fault;
    QStringList m_paths;
    QList<std::pair<QString, ScriptedReply>> m_healthy;
    QByteArray m_faultyBody = R"({"success":true,"message":"ok"})";
    FakeBackend m_fake;
    QUrl m_previousBase;
    QUrl m_previousCurrency;
};
