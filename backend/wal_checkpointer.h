#pragma once

#include <QString>
#include <QThread>

namespace backend {

// Copies the write-ahead log back into the database file from a thread and connection of its own,
// so that no request waits for a checkpoint (SQLite would otherwise run one inside a commit).
class WalCheckpointer : public QThread
{
    Q_OBJECT
public:
    explicit WalCheckpointer(QString file, int intervalMs = 1000, QObject *parent = nullptr);
    ~WalCheckpointer() override;

protected:
    void run() override;

private:
    QString m_file;
    int m_intervalMs;
};

} // namespace backend
