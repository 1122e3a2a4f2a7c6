#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace backend {

// A statement that the database could not run: a fault of the store, not of the request.
class WalCheckpointer;

class SqlFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One SQLite file, opened in WAL mode and brought to the newest schema at start.
class Database
{
public:
    explicit Database(QString file);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open(QString *error);
    QSqlDatabase handle() const { return QSqlDatabase::database(m_connection, false); }
    int schemaVersion() const;
    static int latestVersion();

    // Prepares, binds every value by position and runs; throws SqlFailure when SQLite refuses.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row, or an invalid value.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

private:
    void migrate();

    QString m_file;
    QString m_connection;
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
    const Database &m_db;
    bool m_open = true;
};

} // namespace backend
