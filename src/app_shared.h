#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class QSettings;

// A preference that holds a value of another type than the one it is read as.
class PreferencesError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The preferences store: "showcased" (the application has run before) and "theme" (dark).
class AppShared
{
public:
    AppShared() = delete;

    // Opens the store; on the first run after installation wipes the secure store and marks
    // "showcased". Throws PreferencesError when "showcased" is not a boolean.
    static QCoro::Task<> init();

    // The opened store, set by init().
    static QSettings *localStorage;

    // True for the dark theme, also when nothing is stored. Throws PreferencesError.
    static bool theme();
    static void setTheme(bool dark);

    // Test seam: keep the preferences in this INI file instead of the platform's store.
    static void useSettingsFile(const QString &path);

private:
    static QSettings *store();
    static std::optional<bool> readBool(const QString &key);
};
