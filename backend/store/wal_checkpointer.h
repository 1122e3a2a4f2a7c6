#pragma once

#include <QString>
#include <QThread>

#include <mutex>

namespace backend {

// Copies the write-ahead log back into the database file from a thread and connection of its own,
// so that no request runs a checkpoint inside its commit. Passive copies go on all the time; once
// the log passes a size, it is emptied while the writers wait on their lock, for as long as the
// readers still on the log need to finish but never more than a few milliseconds (then tried
// again soon), or a fifth of a second once the log is well past the size.
class WalCheckpointer : public QThread
{
    Q_OBJECT
public:
    static constexpr int restartPages = 4096; // about 16 MB of 4 KB pages
    static constexpr int mustRestartPages = 10240; // about 40 MB: then wait for readers longer

    WalCheckpointer(QString file, std::mutex &writeLock, int intervalMs = 100, QObject *parent = nullptr);
    ~WalCheckpointer() override;

protected:
    void run() override;

private:
    QString m_file;
    std::mutex &m_writeLock;
    int m_intervalMs;
};

} // namespace backend
