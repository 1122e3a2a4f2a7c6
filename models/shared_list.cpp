/*
 * Frees a large list through Qt's thread pool when called on the running application's thread, and
 * otherwise in the calling thread itself.
 */
#include "models/shared_list.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

void SharedListRelease::later(void (*drop)(const void *), const void *held)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QCoreApplication::closingDown() || QThread::currentThread() != app->thread()) {
        drop(held);
        return;
    }
    static_cast<void>(QtConcurrent::run([drop, held] { drop(held); }));
}
