#include "backend/store/wal_checkpointer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace backend {

WalCheckpointer::WalCheckpointer(QString file, std::mutex &writeLock, int intervalMs, QObject *parent)
    : QThread(parent)
    , m_file(std::move(file))
    , m_writeLock(writeLock)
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
        if (db.open()) {
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, [this, &db, &timer] {
                // PASSIVE never waits; it gives the pages still in the log.
                QSqlQuery q(db);
                q.exec(u"PRAGMA busy_timeout=0"_s);
                q.exec(u"PRAGMA wal_checkpoint(PASSIVE)"_s);
                const int pages = q.next() ? q.value(1).toInt() : 0;
                q.finish();
                if (pages < restartPages) {
                    timer.start(m_intervalMs);
                    return;
                }
                // With no writer about, TRUNCATE needs only the readers that started on the log to
                // finish; new readers read the database file. The writers wait meanwhile, so the wait
                // is short and tried again soon; only a log well past the size waits longer.
                bool emptied = false;
                {
                    const std::lock_guard<std::mutex> g(m_writeLock);
                    q.exec(pages < mustRestartPages ? u"PRAGMA busy_timeout=20"_s
                                                    : u"PRAGMA busy_timeout=200"_s);
                    q.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
                    emptied = q.next() && q.value(0).toInt() == 0;
                    q.finish();
                }
                timer.start(emptied ? m_intervalMs : std::max(1, m_intervalMs / 5));
            });
            timer.start(m_intervalMs);
            exec();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace backend
