#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace backend {

// A statement that the database could not run: a fault of the store, not of the request.
class WalCheckpointer;

class SqlFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One SQLite file, opened in WAL mode and brought to the newest schema at start. Each thread gets a
// connection of its own on first use, so reads run side by side; writes take one lock in turn
// (a transaction holds it from BEGIN to COMMIT), so no writer waits inside SQLite.
class Database
{
public:
    explicit Database(QString file);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(QString *error);
    // The calling thread's connection, opened on first use once open() has succeeded.
    QSqlDatabase handle() const;
    // Closes the calling thread's connection; a thread calls it before it ends.
    void releaseThread() const;
    std::mutex &writeLock() const { return m_writeLock; }
    int schemaVersion() const;
    static int latestVersion();

    // Prepares, binds every value by position and runs; throws SqlFailure when SQLite refuses.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or an invalid value.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

private:
    friend class DbTransaction;
    void migrate();
    QString threadConnection() const;
    bool openConnection(const QString &name, QString *error) const;

    QString m_file;
    QString m_connection;
    bool m_opened = false;
    mutable std::mutex m_writeLock;
    mutable std::mutex m_namesLock;
    mutable QStringList m_names;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless committed.
class DbTransaction
{
public:
    explicit DbTransaction(const Database &db);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;
    void commit();

private:
    void release();

    const Database &m_db;
    std::unique_lock<std::mutex> m_lock;
    bool m_open = true;
};

} // namespace backend
