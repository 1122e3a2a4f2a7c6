/*
 * Puts a fake backend in place of the real addresses and makes chosen requests fail in one given
 * way, so that tests can check what the application shows for each failure. A test builds its
 * table with addColumns and then addRows, and creates a FaultyBackend for the row's fault. From
 * then on each request reaching the fake is sorted by the end of its path into faulty or healthy.
 * The request frame's addresses are shared by the whole program, so the object saves them first
 * and puts them back when it ends.
 */
#include "tests/support/backend_faults.h"

#include "services/apis/request_frame.h"
#include "tests/support/records.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the frame sends a call now, without the endpoint's own path.
QUrl baseOf(EndpointId endpoint, const QString &argument, const QString &suffix)
{
    // The base is found by cutting the endpoint's path off a full address:
    // "/shop/v1/currencies/egp.min.json" less "/v1/currencies/egp.min.json" leaves "/shop". The
    // cut goes by length alone, so suffix must be exactly what the frame appends.
    QUrl url = RequestFrame::address(endpoint, argument);
    if (!url.isValid())
        return {};
    QString path = url.path();
    path.chop(suffix.size());
    url.setPath(path);
    return url;
}

} // namespace

QString FaultMessages::of(BackendFault fault) const
{
    std::optional<QString> own;
    switch (fault) {
    case BackendFault::Down:
        own = down;
        break;
    case BackendFault::ServerError:
        own = serverError;
        break;
    case BackendFault::Garbage:
        own = garbage;
        break;
    case BackendFault::Truncated:
        own = truncated;
        break;
    case BackendFault::Late:
        own = late;
        break;
    }
    // A text set for the fault wins, even an empty one; only an unset one falls back to the common
    // text.
    return own.value_or(all);
}

namespace BackendFaults {

QString name(BackendFault fault)
{
    switch (fault) {
    case BackendFault::Down:
        return u"backend down"_s;
    case BackendFault::ServerError:
        return u"status 500"_s;
    case BackendFault::Garbage:
        return u"garbage"_s;
    case BackendFault::Truncated:
        return u"truncated reply"_s;
    case BackendFault::Late:
        return u"after the time limit"_s;
    }
    return {};
}

void signInOwner()
{
    RequestFrame::setTokenSourceForTesting(
        []() -> QCoro::Task<std::optional<QString>> { co_return u"tok"_s; });
    signInAs(u"owner"_s);
}

bool matches(const QString &shown, const QString &expected)
{
    // "Failed: …" accepts "Failed: timeout", since only the part before the ellipsis is compared;
    // without an ellipsis the texts must be equal.
    if (expected.endsWith(u'…'))
        return shown.startsWith(expected.chopped(1));
    return shown == expected;
}

void addColumns()
{
    QTest::addColumn<BackendFault>("fault");
    QTest::addColumn<QString>("message");
}

void addRows(const FaultMessages &messages, bool withTimeLimit, const QString &prefix,
             const std::function<void(QTestData &)> &extra)
{
    for (const BackendFault fault : {BackendFault::Down, BackendFault::ServerError, BackendFault::Garbage,
                                     BackendFault::Truncated, BackendFault::Late}) {
        // Without a time limit the late answer would simply be accepted, so there is no failure
        // text to expect.
        if (fault == BackendFault::Late && !withTimeLimit)
            continue;
        // Values go in the order of the columns: fault, message, then whatever extra appends. With
        // the prefix "save: " a row is named "save: status 500".
        QTestData &row = QTest::newRow(qPrintable(prefix + name(fault))) << fault << messages.of(fault);
        if (extra)
            extra(row);
    }
}

} // namespace BackendFaults

FaultyBackend::FaultyBackend(BackendFault fault, QStringList faultyPaths)
    : m_fault(fault)
    , m_paths(std::move(faultyPaths))
{
    // Both addresses must be read before the frame is redirected below, or the destructor would
    // restore the fake's own.
    m_previousBase = baseOf(EndpointId::TokenChecker, {}, u"/backend/public/auth/token_checker.php"_s);
    m_previousCurrency = baseOf(EndpointId::CurrencyRates, u"egp"_s, u"/v1/currencies/egp.min.json"_s);
    // The handler looks at the replies and the faulty body when a request arrives, so answer and
    // setFaultyBody also work after construction.
    m_fake.setHandler([this](const RecordedRequest &request) {
        if (isFaulty(request.path))
            return faulty();
        for (const auto &[end, reply] : m_healthy)
            if (request.path.endsWith(end))
                return reply;
        return ScriptedReply::json(R"({"success":true,"message":"ok"})");
    });
    // With no paths given, Down means a port where nobody listens. With paths, the fake must keep
    // listening so that the other requests are answered, and the faulty ones are dropped instead.
    const bool nothingListens = fault == BackendFault::Down && m_paths.isEmpty();
    const QUrl base
        = nothingListens ? QUrl(u"http://127.0.0.1:%1"_s.arg(FakeBackend::unusedPort())) : m_fake.url();
    RequestFrame::setBaseUrlForTesting(base);
    RequestFrame::setCurrencyUrlForTesting(base);
}

FaultyBackend::~FaultyBackend()
{
    // Two of these alive at once must end in reverse order of creation, or the frame is left
    // pointing at one that is gone.
    RequestFrame::setBaseUrlForTesting(m_previousBase);
    RequestFrame::setCurrencyUrlForTesting(m_previousCurrency);
}

void FaultyBackend::answer(const QString &pathEnd, ScriptedReply reply)
{
    // The first match is used, so a later reply for the same ending replaces an earlier one.
    m_healthy.prepend({pathEnd, std::move(reply)});
}

void FaultyBackend::setFaultyBody(const QByteArray &json)
{
    m_faultyBody = json;
}

int FaultyBackend::faultyRequests() const
{
    int n = 0;
    // Nothing is counted as requests arrive; the fake's record is sorted again by the same path
    // test.
    for (const RecordedRequest &r : m_fake.requests())
        n += isFaulty(r.path) ? 1 : 0;
    return n;
}

bool FaultyBackend::isFaulty(const QString &path) const
{
    if (m_paths.isEmpty())
        return true;
    for (const QString &end : m_paths)
        if (path.endsWith(end))
            return true;
    return false;
}

ScriptedReply FaultyBackend::faulty() const
{
    switch (m_fault) {
    case BackendFault::Down:
        return ScriptedReply::drop(); // only some paths: the others still answer
    case BackendFault::ServerError:
        return ScriptedReply::typed(500, "text/html",
                                    "<html><body><h1>500 Internal Server Error</h1></body></html>");
    case BackendFault::Garbage:
        // Status and content type look healthy, so only reading the body can reveal this fault.
        return ScriptedReply::typed(200, "application/json", "\x89PNG\r\n\x1a\n<?php echo $oops; ?>");
    case BackendFault::Truncated:
        return ScriptedReply::typed(200, "application/json", m_faultyBody).truncated();
    case BackendFault::Late:
        // The body is whole and correct; it becomes a fault only if the holder's limit is shorter
        // than lateBy, 1500 ms.
        return ScriptedReply::typed(200, "application/json", m_faultyBody)
            .delayed(int(BackendFaults::lateBy.count()));
    }
    return ScriptedReply::drop();
}
