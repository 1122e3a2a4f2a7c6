#include "backend/backend_options.h"
#include "backend/backend_server.h"
#include "backend/endpoints/installer_signature.h"
#include "backend/store/database.h"
#include "backend/store/demo_seeder.h"
#include "backend/store/secrets.h"

#include <QCoreApplication>
#include <QTextStream>

#include <malloc.h>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace backend;

namespace {

// Administrative: an employee is created without a password, and this server sends no mail.
int setPassword(const BackendOptions &options)
{
    if (!Secrets::init())
        return 1;
    Database db(options.dataFile);
    QString error;
    if (!db.open(&error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line);
    if (password.size() < 8) {
        QTextStream(stderr) << "the password needs at least 8 characters" << Qt::endl;
        return 1;
    }
    const QSqlQuery q
        = db.exec(u"UPDATE users SET password_hash = ? WHERE email = ?"_s,
                  {Secrets::hashPassword(password), options.setPasswordEmail.trimmed().toLower()});
    if (q.numRowsAffected() != 1) {
        QTextStream(stderr) << "no user has that e-mail" << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Request bodies and replies of some megabytes come and go; a fixed threshold keeps them in
    // mappings of their own, given back to the system when freed instead of kept in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"pos_backend"_s);

    BackendOptions options;
    if (const auto problem = BackendOptions::parse(QCoreApplication::arguments(), options)) {
        QTextStream(stderr) << *problem << Qt::endl;
        return 2;
    }
    if (!options.setPasswordEmail.isEmpty())
        return setPassword(options);
    if (!options.makeSigningKeyFile.isEmpty()) {
        const auto publicKey = InstallerSignature::makeKey(options.makeSigningKeyFile);
        if (!publicKey) {
            QTextStream(stderr) << "the key file could not be written" << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << *publicKey << Qt::endl;
        return 0;
    }

    BackendServer server(options);
    // Requests that come while the demo shop is being filled wait for it.
    server.hold(options.seedDemo);
    QString error;
    if (!server.start(&error)) {
        QTextStream(stderr) << "pos_backend: " << error << Qt::endl;
        return 1;
    }
    // The first line of standard output is the port, for whoever started us.
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);

    if (options.seedDemo) {
        DemoSeeder seeder(server);
        if (!seeder.seed(&error)) {
            QTextStream(stderr) << "pos_backend: demo data: " << error << Qt::endl;
            return 1;
        }
        server.hold(false);
        QTextStream out(stdout);
        out << "demo owner: " << QString::fromUtf16(DemoSeeder::ownerEmail) << " / "
            << QString::fromUtf16(DemoSeeder::demoPassword) << Qt::endl;
        out << "demo employee: " << QString::fromUtf16(DemoSeeder::employeeEmail) << " / "
            << QString::fromUtf16(DemoSeeder::demoPassword) << Qt::endl;
    }
    return app.exec();
}
