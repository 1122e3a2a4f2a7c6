#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stdexcept>

// Any failure of an update: the cause stays inside, the user sees one fixed text.
class UpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Downloads the installer, checks its publisher's signature, starts it and ends the application.
class UpdaterService
{
public:
    UpdaterService() = delete;

    using ProgressCallback = std::function<void(double)>;
    using StatusCallback = std::function<void(const QString &)>;

    // The installer comes from link and its detached Ed25519 signature from link + ".sig"; the
    // file goes into a fresh private temporary folder and is deleted again unless it starts.
    // On success the application ends; every failure throws UpdateError.
    static QCoro::Task<> downloadAndInstall(QString link, ProgressCallback onProgress,
                                            StatusCallback onStatus);

    // https only; plain http from 127.0.0.1 only in builds pointed at the local stand-in.
    static bool isAllowedUrl(const QUrl &url);

    // Starts a program detached; true once it has started.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Test seam: an empty function restores QProcess::startDetached.
    static void setProcessStarterForTesting(ProcessStarter starter);
};
