#pragma once

#include "services/apis/config_api.h"

#include <QCoroTask>
#include <QCursor>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

// Start-up steps, the start-up preload, the configuration fetch and the installed version.
class AppPresets
{
public:
    AppPresets() = delete;

    // The window whose frame the title bar replaces; set by init().
    static QPointer<QWidget> instance;
    // Made by init(); unset before it (a cursor needs the running application).
    static std::optional<QCursor> myCursor;
    // The installed version; the configuration request carries this very value.
    static inline std::optional<QString> &appVersion = ConfigApi::appVersion;
    // Date texts are formatted in Egyptian Arabic; numbers keep the toolkit's own locale.
    static QLocale dateLocale;

    // Frameless window centred on the display under the pointer, cursor, preferences (with the
    // first-run wipe) and date locale. Throws when a step fails.
    static QCoro::Task<> init(QWidget *window);
    // Cairo as the application font, and the icon font.
    static void loadFonts();
    // Starts the seven fetches of the start-up preload together and waits for all of them; throws
    // the first failure once all have ended. Then reads the version and fetches the configuration.
    static QCoro::Task<bool> initData(QWidget *context);
    // Never fails; a failed fetch leaves no configuration.
    static QCoro::Task<> fetchConfigs();
    static QCoro::Task<> getAppVersion();

    // Places a window in the middle of the display that holds the pointer.
    static void centre(QWidget *window);
};
