/*
 * Gives each thread its own SQLite connection to one file and brings the schema up to date. open()
 * connects, switches to WAL, migrates and starts the checkpointer; afterwards exec() gets the
 * calling thread's connection through handle(), which opens it on first use. Writers in the
 * process queue on m_writeLock, taken by exec() for a single write and by DbTransaction for a
 * group of statements, while plain reads skip it. The thread-local writingIn tells exec() that the
 * lock is already held. SQL errors travel as SqlFailure, which open() turns into a text.
 */
#include "backend/store/database.h"

#include "backend/store/wal_checkpointer.h"

#include <QAtomicInt>
#include <QSqlError>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace backend {

namespace {

// Keeps the connection names of several Database objects apart, as Qt holds connections in one
// process-wide registry.
QAtomicInt connectionCounter;
std::atomic<quint64> threadCounter {0};
// A number of the calling thread that no later thread reuses, unlike a thread id.
thread_local const quint64 threadSerial = ++threadCounter;
// The database whose write lock the calling thread holds inside a transaction.
thread_local const Database *writingIn = nullptr;

bool isWrite(const QString &sql)
{
    const QStringView s = QStringView(sql).trimmed();
    for (const char16_t *word : {u"INSERT", u"UPDATE", u"DELETE", u"REPLACE", u"CREATE", u"DROP", u"ALTER"})
        if (s.startsWith(QStringView(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// Each entry moves the schema one version on; entries are never edited once released.
const QList<QStringList> &migrations()
{
    // The position is the version a step starts from: entry 0 takes an empty file to version 1,
    // entry 1 takes version 1 to 2. New steps go at the end, since a file already at 2 does not
    // run the earlier ones again.
    static const QList<QStringList> steps = {
        {
            uR"(CREATE TABLE shops (
                id INTEGER PRIMARY KEY,
                name TEXT NOT NULL,
                email TEXT NOT NULL DEFAULT '',
                phone TEXT NOT NULL DEFAULT '',
                address TEXT NOT NULL DEFAULT '',
                country TEXT NOT NULL DEFAULT '',
                currency TEXT NOT NULL DEFAULT '',
                status TEXT NOT NULL DEFAULT 'active',
                logo BLOB,
                logo_type TEXT,
                logo_key TEXT UNIQUE,
                tx_seq INTEGER NOT NULL DEFAULT 0,
                treasury_seq INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL,
                modified_at TEXT NOT NULL))"_s,
            // Users and clients draw their ids from one sequence, so a salary payment's party id
            // (a user) never equals the id of a client.
            uR"(CREATE TABLE party_ids (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL))"_s,
            uR"(CREATE TABLE users (
                id INTEGER PRIMARY KEY REFERENCES party_ids(id),
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                name TEXT NOT NULL,
                type TEXT NOT NULL CHECK (type IN ('owner', 'admin', 'employee')),
                email TEXT NOT NULL UNIQUE,
                password_hash TEXT,
                phone TEXT NOT NULL DEFAULT '',
                salary_cents INTEGER NOT NULL DEFAULT 0 CHECK (salary_cents >= 0),
                status TEXT NOT NULL DEFAULT 'active',
                country TEXT NOT NULL DEFAULT '',
                address TEXT NOT NULL DEFAULT '',
                dob TEXT NOT NULL DEFAULT '',
                shift TEXT NOT NULL DEFAULT '',
                permissions TEXT NOT NULL DEFAULT '',
                last_access TEXT,
                created_at TEXT NOT NULL))"_s,
            u"CREATE INDEX users_shop ON users(shop_id)"_s,
            uR"(CREATE TABLE tokens (
                digest BLOB PRIMARY KEY,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at TEXT NOT NULL,
                last_used TEXT NOT NULL))"_s,
            uR"(CREATE TABLE password_resets (
                id INTEGER PRIMARY KEY,
                email TEXT NOT NULL,
                user_id INTEGER REFERENCES users(id),
                created_at TEXT NOT NULL))"_s,
            uR"(CREATE TABLE tickets (
                id INTEGER PRIMARY KEY,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                user_id INTEGER NOT NULL REFERENCES users(id),
                body TEXT NOT NULL,
                created_at TEXT NOT NULL))"_s,
            uR"(CREATE TABLE clients (
                id INTEGER PRIMARY KEY REFERENCES party_ids(id),
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                name TEXT NOT NULL,
                phone TEXT NOT NULL DEFAULT '',
                phone2 TEXT NOT NULL DEFAULT '',
                email TEXT NOT NULL DEFAULT '',
                address TEXT NOT NULL DEFAULT '',
                gender TEXT NOT NULL DEFAULT '',
                type TEXT NOT NULL CHECK (type IN ('client', 'supplier')),
                created_at TEXT NOT NULL))"_s,
            u"CREATE INDEX clients_shop ON clients(shop_id)"_s,
            uR"(CREATE TABLE categories (
                id INTEGER PRIMARY KEY,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                title TEXT NOT NULL,
                type TEXT NOT NULL,
                created_at TEXT NOT NULL,
                UNIQUE (shop_id, type, title)))"_s,
            uR"(CREATE TABLE products (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                name TEXT NOT NULL,
                code TEXT NOT NULL DEFAULT '',
                category TEXT NOT NULL DEFAULT '',
                price_cents INTEGER NOT NULL CHECK (price_cents >= 0),
                cost_cents INTEGER NOT NULL CHECK (cost_cents >= 0),
                quota INTEGER NOT NULL DEFAULT 0 CHECK (quota >= 0),
                sales INTEGER NOT NULL DEFAULT 0 CHECK (sales >= 0),
                revenue_cents INTEGER NOT NULL DEFAULT 0,
                profit_cents INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL,
                modified_at TEXT NOT NULL,
                deleted INTEGER NOT NULL DEFAULT 0))"_s,
            u"CREATE INDEX products_shop ON products(shop_id, deleted, id)"_s,
            u"CREATE INDEX products_code ON products(shop_id, code)"_s,
            uR"(CREATE TABLE transactions (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                seq INTEGER NOT NULL,
                type TEXT NOT NULL,
                price_cents INTEGER NOT NULL CHECK (price_cents >= 0),
                cash_cents INTEGER NOT NULL CHECK (cash_cents >= 0),
                bank_cents INTEGER NOT NULL CHECK (bank_cents >= 0),
                comment TEXT,
                more_info TEXT,
                client_id INTEGER REFERENCES clients(id),
                employee_id INTEGER REFERENCES users(id),
                created_by INTEGER NOT NULL REFERENCES users(id),
                created_at TEXT NOT NULL,
                modified_at TEXT,
                opening INTEGER NOT NULL DEFAULT 0,
                UNIQUE (shop_id, seq)))"_s,
            u"CREATE INDEX transactions_shop ON transactions(shop_id, created_at)"_s,
            u"CREATE INDEX transactions_client ON transactions(client_id)"_s,
            u"CREATE INDEX transactions_employee ON transactions(employee_id)"_s,
            u"CREATE INDEX transactions_creator ON transactions(created_by)"_s,
            uR"(CREATE TABLE transaction_items (
                id INTEGER PRIMARY KEY,
                transaction_id INTEGER NOT NULL REFERENCES transactions(id) ON DELETE CASCADE,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                product_id INTEGER NOT NULL REFERENCES products(id),
                product_name TEXT NOT NULL,
                product_category TEXT NOT NULL,
                price_cents INTEGER NOT NULL,
                cost_cents INTEGER NOT NULL,
                quantity INTEGER NOT NULL CHECK (quantity > 0),
                total_cents INTEGER NOT NULL))"_s,
            u"CREATE INDEX items_transaction ON transaction_items(transaction_id)"_s,
            u"CREATE INDEX items_product ON transaction_items(shop_id, product_id)"_s,
            uR"(CREATE TABLE treasury (
                id INTEGER PRIMARY KEY,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                seq INTEGER NOT NULL,
                transaction_id INTEGER REFERENCES transactions(id) ON DELETE CASCADE,
                type TEXT NOT NULL,
                amount_cents INTEGER NOT NULL,
                comment TEXT NOT NULL DEFAULT '',
                created_at TEXT NOT NULL))"_s,
            u"CREATE INDEX treasury_shop ON treasury(shop_id, id)"_s,
            u"CREATE INDEX treasury_transaction ON treasury(transaction_id)"_s,
            uR"(CREATE TABLE attendance (
                id INTEGER PRIMARY KEY,
                shop_id INTEGER NOT NULL REFERENCES shops(id),
                user_id INTEGER NOT NULL REFERENCES users(id),
                started_at TEXT NOT NULL,
                ended_at TEXT,
                is_late INTEGER NOT NULL))"_s,
            u"CREATE INDEX attendance_user ON attendance(user_id, started_at)"_s,
        },
        {
            // A new password ends every session opened with an older one, whoever sets it.
            u"CREATE INDEX tokens_user ON tokens(user_id)"_s,
            uR"(CREATE TRIGGER tokens_end_with_password AFTER UPDATE OF password_hash ON users
                WHEN OLD.password_hash IS NOT NEW.password_hash
                BEGIN DELETE FROM tokens WHERE user_id = NEW.id; END)"_s,
        },
    };
    return steps;
}

} // namespace

Database::Database(QString file)
    : m_file(std::move(file))
    , m_connection(u"pos_backend_%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1)))
{ }

Database::~Database()
{
    // The checkpointer goes first: it was handed m_writeLock, a member of this object, and works
    // on the same file.
    m_checkpointer.reset();
    releaseThread();
    // Connections of threads that did not give theirs back; those threads have ended by now.
    const std::lock_guard<std::mutex> g(m_namesLock);
    for (const QString &name : std::as_const(m_names))
        QSqlDatabase::removeDatabase(name);
}

QString Database::threadConnection() const
{
    // A Qt SQL connection may only be used by the thread that opened it, so the name carries the
    // thread's serial: pos_backend_0_t3 is the first Database as used by thread 3.
    return m_connection + u"_t"_s + QString::number(threadSerial);
}

bool Database::openConnection(const QString &name, QString *error) const
{
    // db lives in an inner block because Qt wants no handle left on a connection when
    // removeDatabase is called below.
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(m_file);
        // A statement waits up to 5000 ms for a lock held by another connection before it fails as
        // busy.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        opened = db.open();
        if (opened) {
            // Per connection: durable at each commit against a crash of the program, keys enforced.
            QSqlQuery q(db);
            q.exec(u"PRAGMA synchronous=NORMAL"_s);
            q.exec(u"PRAGMA foreign_keys=ON"_s);
            // Checkpoints run on a thread of their own, never inside a request's commit.
            q.exec(u"PRAGMA wal_autocheckpoint=0"_s);
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    // Only connections that did open are listed, so releaseThread() and the destructor have just
    // those to remove.
    const std::lock_guard<std::mutex> g(m_namesLock);
    m_names.append(name);
    return true;
}

QSqlDatabase Database::handle() const
{
    const QString name = threadConnection();
    // The false looks the connection up without opening it. Before open() has connected, the
    // invalid handle is returned as it is and no connection is made on the side.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid() || !m_opened)
        return db;
    if (!openConnection(name, nullptr))
        return {};
    return QSqlDatabase::database(name, false);
}

// Acts on the calling thread's connection, so it has to run on the thread that is giving it up. A
// second call, or one from a thread that never connected, finds no name in the list and returns.
void Database::releaseThread() const
{
    const QString name = threadConnection();
    {
        const std::lock_guard<std::mutex> g(m_namesLock);
        if (!m_names.removeOne(name))
            return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int Database::latestVersion()
{
    // The version is the number of entries, so appending a step raises it by itself.
    return int(migrations().size());
}

bool Database::open(QString *error)
{
    if (!openConnection(threadConnection(), error))
        return false;
    // From here on handle() may open connections for other threads.
    m_opened = true;
    try {
        // WAL lets readers go on while one connection writes. The mode is kept in the file, so
        // later connections find it set.
        exec(u"PRAGMA journal_mode=WAL"_s);
        migrate();
        // An in-memory database has no WAL file to checkpoint.
        if (m_file != u":memory:"_s) {
            m_checkpointer = std::make_unique<WalCheckpointer>(m_file, m_writeLock);
            m_checkpointer->start();
        }
    } catch (const SqlFailure &f) {
        if (error)
            *error = QString::fromUtf8(f.what());
        return false;
    }
    return true;
}

int Database::schemaVersion() const
{
    // A new file reports 0, so every migration runs on it.
    return scalar(u"PRAGMA user_version"_s).toInt();
}

void Database::migrate()
{
    const int current = schemaVersion();
    // A higher number means a schema this code does not know, so it stops before changing anything
    // in it.
    if (current > latestVersion())
        throw SqlFailure("the database was written by a newer version of the server");
    for (int v = current; v < latestVersion(); ++v) {
        // The statements and the new version number commit together, so a step that fails leaves
        // the file at the old version and runs again at the next open. A file at version 1 runs
        // only at(1) and becomes 2.
        DbTransaction tx(*this);
        for (const QString &statement : migrations().at(v))
            exec(statement);
        // PRAGMA takes no bound values; the number is ours, not input.
        exec(u"PRAGMA user_version=%1"_s.arg(v + 1));
        tx.commit();
    }
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values) const
{
    // Declared out here so that a lock taken below is held until the function returns or throws.
    std::unique_lock<std::mutex> writing;
    // Inside a transaction this thread holds m_writeLock already, and locking a std::mutex twice
    // would deadlock.
    if (writingIn != this && isWrite(sql))
        writing = std::unique_lock<std::mutex>(m_writeLock);
    QSqlQuery q(handle());
    // Rows are not cached, so a result can only be walked forwards. This has to be set before the
    // query runs.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure(q.lastError().text().toStdString());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // In Qt 6 a QVariant holding a null QString is not itself null, so it takes the first
        // branch, while a plain QVariant() reaches the second and is bound as NULL.
        const QVariant &v = values.at(i);
        // An empty text is stored as empty, not as NULL; NULL is only bound on purpose.
        if (!v.isNull() && v.typeId() == QMetaType::QString && v.toString().isNull())
            q.bindValue(int(i), QString(u""_s));
        else
            q.bindValue(int(i), v);
    }
    if (!q.exec())
        throw SqlFailure(q.lastError().text().toStdString());
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    // No row gives an invalid QVariant, whose toInt() is 0.
    return q.next() ? q.value(0) : QVariant();
}

// The mutex is taken before BEGIN, so a second writer in this process waits on it and not on
// SQLite's busy timeout. A thread must not start a second transaction on the same Database while
// one is open, as it would lock the mutex twice. The whole transaction stays on one thread, since
// the connection, writingIn and the held mutex belong to that thread.
DbTransaction::DbTransaction(const Database &db)
    : m_db(db)
    , m_lock(db.m_writeLock)
{
    writingIn = &m_db;
    try {
        // IMMEDIATE takes SQLite's write lock at once, so a conflict with another process shows
        // here and not at a later statement.
        m_db.exec(u"BEGIN IMMEDIATE"_s);
    } catch (...) {
        // A constructor that throws gets no destructor call, so writingIn has to be cleared here.
        release();
        throw;
    }
}

DbTransaction::~DbTransaction()
{
    // Still open means that no commit succeeded, so leaving the scope by an exception or an early
    // return undoes the work.
    if (m_open) {
        try {
            m_db.exec(u"ROLLBACK"_s);
        } catch (const SqlFailure &) {
            // Nothing more can be done; SQLite rolls back on its own when the statement failed.
        }
    }
    // Comes after ROLLBACK, so the next writer in line finds SQLite's own lock free.
    release();
}

void DbTransaction::commit()
{
    // If COMMIT throws, m_open is left as it was and the destructor rolls back.
    m_db.exec(u"COMMIT"_s);
    m_open = false;
    release();
}

void DbTransaction::release()
{
    m_open = false;
    if (writingIn == &m_db)
        writingIn = nullptr;
    // The test keeps the destructor from unlocking a second time after commit().
    if (m_lock.owns_lock())
        m_lock.unlock();
}

} // namespace backend
