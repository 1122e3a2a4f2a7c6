#pragma once

#include "backend/http/http_listener.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace backend {

// The configuration record that configs.php answers with.
struct ConfigRecord
{
    bool maintenance = false;
    QString maintenanceMessage; // empty: the client shows its own default
    QString latestVersion; // empty: no update offered
    bool forced = false;
    QString link; // empty: the server's own installer download
    QStringList newFeatures;
};

// Faults for tests, chosen on the command line only. Endpoints are named "area/script"
// ("products/show_products"), the rate document "v1/currencies"; "*" names every endpoint.
struct FaultPlan
{
    int delayMs = 0;
    QSet<QString> status500;
    QSet<QString> malformed;
    QSet<QString> drop;

    static bool names(const QSet<QString> &set, const QString &endpoint)
    {
        return set.contains(endpoint) || set.contains(QStringLiteral("*"));
    }
};

struct BackendOptions
{
    quint16 port = 0;
    QString dataFile;
    bool seedDemo = false;
    QString setPasswordEmail; // administrative: set a password read from standard input, then exit
    QString installerFile; // served as the updater's download; a small placeholder when empty
    QString signingKeyFile; // hex seed of the Ed25519 key that signs the download; no signature without
    QString makeSigningKeyFile; // administrative: write a new signing key here, print its public key, exit
    ConfigRecord config;
    FaultPlan faults;
    HttpLimits limits;
    int workers = 0; // threads for requests; 0: one per core, at least four
    int tokenIdleDays = 30; // a token unused this long is refused

    // Parses the program's arguments; gives the failure text when they do not parse.
    static std::optional<QString> parse(const QStringList &arguments, BackendOptions &out);
};

} // namespace backend
