/*
 * Runs a thread whose timer asks SQLite for a passive checkpoint at each interval, over a
 * connection opened and used only in that thread, until the destructor ends its event loop.
 */
#include "backend/wal_checkpointer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace backend {

WalCheckpointer::WalCheckpointer(QString file, int intervalMs, QObject *parent)
    : QThread(parent)
    , m_file(std::move(file))
    , m_intervalMs(intervalMs)
{ }

WalCheckpointer::~WalCheckpointer()
{
    quit();
    wait();
}

void WalCheckpointer::run()
{
    const QString name = u"pos_backend_checkpoint_%1"_s.arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(m_file);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
        if (db.open()) {
            QTimer timer;
            timer.setInterval(m_intervalMs);
            connect(&timer, &QTimer::timeout, [&db] {
                // PASSIVE never waits for the writer; what it cannot copy now it copies next time.
                QSqlQuery q(db);
                q.exec(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
            });
            timer.start();
            exec();
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or query left on a connection when it is removed, which is why the
    // inner block ends first.
    QSqlDatabase::removeDatabase(name);
}

} // namespace backend
