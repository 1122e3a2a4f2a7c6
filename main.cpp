/*
 * Applies process-wide settings and hooks first, then builds a window that stays hidden while the
 * presets load in a coroutine, which shows it only once its root page is set.
 */
#include "services/excel/excel_service.h"
#include "services/heap_limits.h"
#include "services/printer/print_service.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"

#include "build_settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <exception>

int main(int argc, char *argv[])
{
    HeapLimits::apply();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromUtf16(BuildSettings::appVersion));
    PrintService::installHooks();
    ExcelService::setFileOpener(
        [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    AppWindow window;
    // The zero delay holds the coroutine back until exec() runs the event loop; an exit() called
    // before that loop starts would have no effect.
    QTimer::singleShot(0, &window, [&window]() -> QCoro::Task<> {
        try {
            co_await AppPresets::init(&window);
        } catch (const std::exception &e) {
            QMessageBox::critical(nullptr, QString(), QString::fromUtf8(e.what()));
            QApplication::exit(1);
            co_return;
        }
        window.navigator()->setRoot(new AppRoot(window.navigator()));
        window.show();
    });
    return app.exec();
}
