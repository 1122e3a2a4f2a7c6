/*
 * Drives UpdaterService::downloadAndInstall from link to started installer, over local servers and
 * with the process starter and the exit handler replaced, so that no installer is launched and the
 * test process survives. TMPDIR points to a folder owned by the test class, which lets the checks
 * see what a run leaves on disk. run() notes the folder's entries, performs one download and
 * records its callbacks in a Run. The tests then check either a refusal, with the folder as it was
 * before, or a start, with the file, its permissions and the exit code.
 */
#include "build_settings.h"
#include "components/general/app_exit.h"
#include "services/update/updater_service.h"
#include "tests/support/backend_process.h"
#include "tests/support/fake_backend.h"
#include "tests/support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the file's content without surrounding white space, so a final newline does not spoil a
// comparison. A file that cannot be opened gives an empty array instead of an error.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(POS_FIXTURES_DIR) + u'/' + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Derives the key pair from the seed and signs the whole body with a detached Ed25519 signature of
// 64 raw bytes. The seed must come as 64 hex digits, two for each of its 32 bytes. The same body
// and seed give the same signature each time.
QByteArray signWithSeed(const QByteArray &body, const QByteArray &seedHex)
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    sodium_hex2bin(seed, sizeof seed, seedHex.constData(), size_t(seedHex.size()), nullptr, nullptr, nullptr);
    crypto_sign_seed_keypair(pk, sk, seed);
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(body.constData()), quint64(body.size()), sk);
    return sig;
}

// Which signature is served beside the installer. Only Good may lead to a start; the others break
// one thing each.
enum class Signature { Good, OtherKey, Flipped, Truncated, Missing };

// What one download did, as seen from outside: whether it threw UpdateError, and what its
// callbacks and the two replaced hooks were given, in order of arrival.
struct Run
{
    bool failed = false;
    QList<double> progress;
    QStringList statuses;
    QList<std::pair<QString, QStringList>> started;
    QList<int> exits;
};

} // namespace

// QTest stores the columns of a data table as QVariant, so the enums used as columns must be known
// to the meta-type system.
Q_DECLARE_METATYPE(Signature)
Q_DECLARE_METATYPE(ScriptedReply::Framing)

class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmpRoot;
    // TMPDIR as it was before initTestCase() changed it; cleanupTestCase() puts it back.
    QByteArray m_previousTmp;
    // The baseline for verifyTempEmpty(). It has to be taken before the download starts: run()
    // does so, and a test that calls the service directly must do it itself.
    QStringList m_entriesBefore;

    // Waits for the download to end, so the result is complete on return. Only UpdateError counts
    // as a failed run; another exception is not turned into a result.
    Run run(const QString &link)
    {
        Run r;
        m_entriesBefore = tempEntries();
        UpdaterService::setProcessStarterForTesting([&r](const QString &program, const QStringList &args) {
            // Answering true pretends that the installer is running, which lets the service go on
            // to the exit step.
            r.started.append({program, args});
            return true;
        });
        AppExit::setHandlerForTesting([&r](int code) { r.exits.append(code); });
        try {
            waitTask(UpdaterService::downloadAndInstall(
                link, [&r](double p) { r.progress.append(p); },
                [&r](const QString &s) { r.statuses.append(s); }));
        } catch (const UpdateError &) {
            r.failed = true;
        }
        // Both hooks hold a reference to the local r, so they must be gone before this function
        // returns.
        UpdaterService::setProcessStarterForTesting({});
        AppExit::setHandlerForTesting({});
        return r;
    }

    QStringList tempEntries() const
    {
        return QDir(m_tmpRoot.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    // Nothing stays behind a failed run: neither the file nor its folder.
    void verifyTempEmpty() { QCOMPARE(tempEntries(), m_entriesBefore); }

    void verifyStarted(const Run &r, const QByteArray &body)
    {
        QVERIFY(!r.failed);
        // Checked before first() is called, which needs a list that is not empty.
        QCOMPARE(r.started.size(), 1);
        const auto &[program, args] = r.started.first();
        QCOMPARE(args, (QStringList {u"/VERYSILENT"_s, u"/NORESTART"_s}));
        QCOMPARE(QFileInfo(program).fileName(), u"sorvanta_setup.exe"_s);
        QVERIFY(program.startsWith(m_tmpRoot.path() + u'/'));
        QFile f(program);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), body);
        QVERIFY(f.permissions() & QFileDevice::ExeOwner);
        // The folder is private to this user.
        const QFileInfo folder(QFileInfo(program).path());
        // Masks out the two read bits and expects nothing to remain: mode 0700 passes, while 0750
        // leaves ReadGroup and fails.
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(r.exits, QList<int> {0});
        QCOMPARE(r.statuses, (QStringList {u"جاري تحميل التحديث..."_s, u"جاري فتح المثبّت..."_s}));
        QCOMPARE(r.progress.last(), 1.0);
        // After a start the installer stays on disk, so the test has to remove its folder itself.
        QDir(folder.filePath()).removeRecursively();
    }

private slots:
    void initTestCase()
    {
        // sodium_init() gives 0 the first time, 1 when it was already done and -1 on failure.
        QVERIFY(sodium_init() >= 0);
        // The tests sign with the seed that belongs to this key. With another key built in, the
        // rows that expect a start would fail for no visible reason.
        QVERIFY2(QByteArray(BuildSettings::updaterPublicKey) == fixture("updater_test_key.pub"),
                 "configure the tests with -DPOS_UPDATER_PUBLIC_KEY from tests/support/fixtures");
        QVERIFY2(BuildSettings::updaterAllowsLoopbackHttp,
                 "configure the tests with -DPOS_UPDATER_ALLOW_LOOPBACK_HTTP=ON");
        QVERIFY(m_tmpRoot.isValid());
        // The old value is saved before it is overwritten. The comparison below proves that Qt
        // follows the variable; a failure in initTestCase() keeps the other tests from running
        // against the real temporary folder.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmpRoot.path()));
        QCOMPARE(QDir::tempPath(), m_tmpRoot.path());
    }

    void cleanupTestCase() { qputenv("TMPDIR", m_previousTmp); }

    void download_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<ScriptedReply::Framing>("framing");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Signature>("signature");
        QTest::addColumn<bool>("installs");

        // 3 × 1,048,576 bytes plus 8 for the tail, 3,145,736 in all, which leaves room for
        // progress reports before the final one.
        const QByteArray big = QByteArray(3 * 1024 * 1024, 'x') + "\nexit 0\n";
        const QByteArray small = "#!/bin/sh\nexit 0\n";
        using F = ScriptedReply::Framing;
        QTest::newRow("200 with length") << 200 << F::ContentLength << big << Signature::Good << true;
        QTest::newRow("200 without length") << 200 << F::CloseDelimited << big << Signature::Good << true;
        // An empty body is no failure in itself: with a valid signature over zero bytes it is
        // installed.
        QTest::newRow("empty installer, signed")
            << 200 << F::ContentLength << QByteArray() << Signature::Good << true;
        // The signature is valid here and in the next row, so the status alone has to cause the
        // refusal.
        QTest::newRow("404") << 404 << F::ContentLength << small << Signature::Good << false;
        QTest::newRow("500") << 500 << F::ContentLength << small << Signature::Good << false;
        QTest::newRow("signed by another key")
            << 200 << F::ContentLength << small << Signature::OtherKey << false;
        QTest::newRow("signature of other bytes")
            << 200 << F::ContentLength << small << Signature::Flipped << false;
        QTest::newRow("short signature") << 200 << F::ContentLength << small << Signature::Truncated << false;
        QTest::newRow("no signature") << 200 << F::CloseDelimited << big << Signature::Missing << false;
    }

    void download()
    {
        QFETCH(int, status);
        QFETCH(ScriptedReply::Framing, framing);
        QFETCH(QByteArray, body);
        QFETCH(Signature, signature);
        QFETCH(bool, installs);

        const QByteArray seed = fixture("updater_test_key.seed");
        QByteArray sig = signWithSeed(body, seed);
        // OtherKey is a well-formed signature from a different seed, Flipped one by the right key
        // over a longer body, and Truncated the right one cut from 64 to 63 bytes.
        if (signature == Signature::OtherKey)
            sig = signWithSeed(body, QByteArray(64, '7'));
        else if (signature == Signature::Flipped)
            sig = signWithSeed(body + "tampered", seed);
        else if (signature == Signature::Truncated)
            sig.chop(1);

        FakeBackend fake;
        // Status and framing apply to the installer alone; its signature is served with 200, or
        // with 404 when it is Missing. The captured locals outlive the handler's use because run()
        // waits for the end.
        fake.setHandler([&](const RecordedRequest &req) {
            if (req.path == u"/files/setup.exe"_s) {
                ScriptedReply r = ScriptedReply::typed(status, "application/octet-stream", body);
                r.framing = framing;
                return r;
            }
            if (req.path == u"/files/setup.exe.sig"_s && signature != Signature::Missing)
                return ScriptedReply::typed(200, "application/octet-stream", sig);
            return ScriptedReply::typed(404, "text/plain", "missing");
        });
        const Run r = run(fake.url().toString() + u"/files/setup.exe"_s);

        // The bearer token never goes to the download.
        for (const RecordedRequest &req : fake.requests())
            QVERIFY(!req.hasHeader("Authorization"));
        if (!installs) {
            QVERIFY(r.failed);
            QVERIFY(r.started.isEmpty());
            QVERIFY(r.exits.isEmpty());
            QVERIFY(!r.statuses.contains(u"جاري فتح المثبّت..."_s));
            verifyTempEmpty();
            // A bad status must end the run at once: no progress is reported and the signature is
            // not requested.
            if (status != 200) {
                QVERIFY(r.progress.isEmpty());
                QCOMPARE(fake.requests().size(), 1);
            }
            return;
        }
        verifyStarted(r, body);
        // Equal neighbours are allowed, a step back is not. With a known length at least two
        // reports are due and the first must be above 0; an empty body is exempt, as it has no
        // part to report.
        for (qsizetype i = 1; i < r.progress.size(); ++i)
            QVERIFY(r.progress[i] >= r.progress[i - 1]);
        if (framing == ScriptedReply::Framing::CloseDelimited)
            QCOMPARE(r.progress, QList<double> {1.0}); // indeterminate until the end
        else if (!body.isEmpty())
            QVERIFY(r.progress.size() >= 2 && r.progress.first() > 0.0);
    }

    void refusedAddresses_data()
    {
        // %1 stands for the port of a running server, so those links are refused although
        // something listens there.
        QTest::addColumn<QString>("link");
        QTest::newRow("plain http elsewhere") << u"http://example.com/setup.exe"_s;
        QTest::newRow("localhost by name") << u"http://localhost:%1/setup.exe"_s;
        QTest::newRow("ftp") << u"ftp://127.0.0.1:%1/setup.exe"_s;
        QTest::newRow("file") << u"file:///bin/true"_s;
        QTest::newRow("no scheme") << u"127.0.0.1:%1/setup.exe"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("not an address") << u"http://[::1/setup"_s;
    }

    void refusedAddresses()
    {
        QFETCH(QString, link);
        FakeBackend fake;
        // QString::arg() warns when the text has no place marker, so links without one are passed
        // on as they are.
        const Run r = run(link.contains(u"%1"_s) ? link.arg(fake.port()) : link);
        QVERIFY(r.failed);
        QVERIFY(r.started.isEmpty());
        // No request arrived, so the address was judged before any HTTP exchange with the server.
        QVERIFY(fake.requests().isEmpty());
        verifyTempEmpty();
    }

    // A redirect must pass the same address rule as the link.
    void redirectElsewhereRefused()
    {
        FakeBackend fake;
        fake.setHandler([](const RecordedRequest &) {
            return ScriptedReply::typed(302, "text/plain", "")
                .header("Location", "http://example.com/setup.exe");
        });
        const Run r = run(fake.url().toString() + u"/setup.exe"_s);
        QVERIFY(r.failed);
        QVERIFY(r.started.isEmpty());
        verifyTempEmpty();
    }

    // Download and signature are in order here and only the start fails. run() cannot be used,
    // because its starter reports success.
    void installerDoesNotStart()
    {
        BackendProcess backend;
        QVERIFY(backend.start(
            false, {u"--signing-key"_s, QStringLiteral(POS_FIXTURES_DIR "/updater_test_key.seed")}));
        m_entriesBefore = tempEntries();
        UpdaterService::setProcessStarterForTesting(
            [](const QString &, const QStringList &) { return false; });
        bool failed = false;
        AppExit::setHandlerForTesting([](int) { QFAIL("ended although the installer did not start"); });
        try {
            waitTask(UpdaterService::downloadAndInstall(
                backend.baseUrl().toString() + u"/downloads/sorvanta_setup.exe"_s, [](double) {},
                [](const QString &) {}));
        } catch (const UpdateError &) {
            failed = true;
        }
        // Removed before the checks: a failing QVERIFY leaves the function and would hand these
        // hooks to the next test.
        UpdaterService::setProcessStarterForTesting({});
        AppExit::setHandlerForTesting({});
        QVERIFY(failed);
        verifyTempEmpty();
    }

    // The stand-in backend's own download and its signature, end to end.
    void standInBackend_data()
    {
        QTest::addColumn<bool>("signs");
        QTest::newRow("signed") << true;
        QTest::newRow("without a signing key") << false;
    }

    void standInBackend()
    {
        QFETCH(bool, signs);
        BackendProcess backend;
        QStringList args;
        if (signs)
            args << u"--signing-key"_s << QStringLiteral(POS_FIXTURES_DIR "/updater_test_key.seed");
        QVERIFY(backend.start(false, args));
        const QString link = backend.baseUrl().toString() + u"/downloads/sorvanta_setup.exe"_s;
        const Run r = run(link);
        if (!signs) {
            QVERIFY(r.failed);
            QVERIFY(r.started.isEmpty());
            verifyTempEmpty();
            return;
        }
        // The served bytes are not known in advance, so they are read back from the started file,
        // and its shell line is what proves the content.
        QVERIFY(!r.started.isEmpty());
        QFile served(r.started.first().first);
        QVERIFY(served.open(QIODevice::ReadOnly));
        const QByteArray body = served.readAll();
        QVERIFY(body.startsWith("#!/bin/sh"));
        verifyStarted(r, body);
    }
};

QTEST_MAIN(TestUpdater)
#include "updater_test.moc"
