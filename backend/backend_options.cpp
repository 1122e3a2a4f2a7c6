/*
 * Turns the program's arguments into a BackendOptions. parse declares the options, reads them,
 * then copies the values into the caller's record while checking the numbers. The first bad value
 * returns its text at once, so out may be half filled then and must not be used; an empty optional
 * means success. limits and workers have no option here and keep what the caller put in.
 */
#include "backend/backend_options.h"

#include <QCommandLineParser>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// An empty text gives an empty set, which matches no endpoint; "auth/login, auth/register" gives
// two names, the blank after the comma removed.
QSet<QString> endpointList(const QString &text)
{
    QSet<QString> out;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts))
        out.insert(piece.trimmed());
    return out;
}

} // namespace

std::optional<QString> BackendOptions::parse(const QStringList &arguments, BackendOptions &out)
{
    QCommandLineParser p;
    p.setApplicationDescription(u"Local stand-in backend of the point-of-sale application."_s);
    p.addHelpOption();
    const QCommandLineOption port(u"port"_s, u"Port on 127.0.0.1 (0 picks a free one)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption data(u"data"_s, u"SQLite file, created and migrated at start."_s, u"FILE"_s,
                                  u"pos_backend.sqlite"_s);
    const QCommandLineOption seed(u"seed-demo"_s, u"Fill a demo shop and print its sign-in."_s);
    const QCommandLineOption setPassword(
        u"set-password"_s, u"Set the password of EMAIL to a line read from standard input, then exit."_s,
        u"EMAIL"_s);
    const QCommandLineOption maintenance(u"maintenance"_s, u"Put the application into maintenance."_s);
    const QCommandLineOption maintenanceMessage(u"maintenance-message"_s, u"Maintenance text."_s, u"TEXT"_s);
    const QCommandLineOption latest(u"latest-version"_s, u"Offer an update to this version."_s, u"VERSION"_s);
    const QCommandLineOption forced(u"forced-update"_s, u"Make the offered update forced."_s);
    const QCommandLineOption link(u"update-link"_s, u"Download link of the update."_s, u"URL"_s);
    const QCommandLineOption feature(u"new-feature"_s, u"A line of the update's news (repeatable)."_s,
                                     u"TEXT"_s);
    const QCommandLineOption installer(u"installer"_s, u"File served as the installer download."_s,
                                       u"FILE"_s);
    const QCommandLineOption signingKey(
        u"signing-key"_s, u"Hex seed of the Ed25519 key whose signature is served at the download + .sig."_s,
        u"FILE"_s);
    const QCommandLineOption makeSigningKey(
        u"make-signing-key"_s, u"Write a new signing key to FILE, print its public key, then exit."_s,
        u"FILE"_s);
    // This default is written over BackendOptions::tokenIdleDays whenever the option is absent, so
    // a new default has to be set in both places.
    const QCommandLineOption idle(u"token-idle-days"_s, u"Refuse a token unused for this many days."_s,
                                  u"DAYS"_s, u"30"_s);
    const QCommandLineOption delay(u"fault-delay"_s, u"Test fault: delay every reply."_s, u"MS"_s);
    const QCommandLineOption status500(u"fault-500"_s,
                                       u"Test fault: answer these endpoints with status 500."_s, u"LIST"_s);
    const QCommandLineOption malformed(
        u"fault-malformed"_s, u"Test fault: answer these endpoints with a broken body."_s, u"LIST"_s);
    const QCommandLineOption drop(u"fault-drop"_s, u"Test fault: drop the connection of these endpoints."_s,
                                  u"LIST"_s);
    p.addOptions({port, data, seed, setPassword, maintenance, maintenanceMessage, latest, forced, link,
                  feature, installer, signingKey, makeSigningKey, idle, delay, status500, malformed, drop});
    // parse, unlike process, neither prints nor exits, so the decision stays with the caller. It
    // expects the program's name as the first argument.
    if (!p.parse(arguments))
        return p.errorText();
    // Help comes back the same way as an error, so it ends the parsing before any field of out is
    // set.
    if (p.isSet(u"help"_s))
        return p.helpText();

    bool ok = false;
    // 0 is a valid port and also what toUInt gives for bad text, so ok has to tell them apart. The
    // range is checked before the cast, which would turn 65536 into 0.
    const uint portValue = p.value(port).toUInt(&ok);
    if (!ok || portValue > 65535)
        return u"--port takes a number from 0 to 65535"_s;
    out.port = quint16(portValue);
    out.dataFile = p.value(data);
    out.seedDemo = p.isSet(seed);
    out.setPasswordEmail = p.value(setPassword);
    out.installerFile = p.value(installer);
    out.signingKeyFile = p.value(signingKey);
    out.makeSigningKeyFile = p.value(makeSigningKey);
    out.config.maintenance = p.isSet(maintenance);
    out.config.maintenanceMessage = p.value(maintenanceMessage);
    out.config.latestVersion = p.value(latest);
    out.config.forced = p.isSet(forced);
    out.config.link = p.value(link);
    // values gathers every repeat of the option, where value would give the last one only.
    out.config.newFeatures = p.values(feature);
    out.tokenIdleDays = p.value(idle).toInt(&ok);
    // At least one day: with 0 the cutoff in authenticate would be the present moment.
    if (!ok || out.tokenIdleDays < 1 || out.tokenIdleDays > 3650)
        return u"--token-idle-days takes days from 1 to 3650"_s;
    // This option has no default, so its empty value would fail the number check; without it
    // delayMs is left alone.
    if (p.isSet(delay)) {
        const int ms = p.value(delay).toInt(&ok);
        if (!ok || ms < 0 || ms > 600'000)
            return u"--fault-delay takes milliseconds from 0 to 600000"_s;
        out.faults.delayMs = ms;
    }
    // The names are not compared with the routes: a misspelt one simply matches nothing.
    out.faults.status500 = endpointList(p.value(status500));
    out.faults.malformed = endpointList(p.value(malformed));
    out.faults.drop = endpointList(p.value(drop));
    return std::nullopt;
}

} // namespace backend
