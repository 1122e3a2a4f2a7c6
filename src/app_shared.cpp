#include "src/app_shared.h"

#include "src/app_secured.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString showcasedKey = u"showcased"_s;
const QString themeKey = u"theme"_s;

QString settingsFile;

} // namespace

QSettings *AppShared::localStorage = nullptr;

void AppShared::useSettingsFile(const QString &path)
{
    delete localStorage;
    localStorage = nullptr;
    settingsFile = path;
}

QSettings *AppShared::store()
{
    if (!localStorage) {
        localStorage = settingsFile.isEmpty() ? new QSettings(u"sorvanta"_s, u"sorvanta_desktop"_s)
                                              : new QSettings(settingsFile, QSettings::IniFormat);
    }
    return localStorage;
}

std::optional<bool> AppShared::readBool(const QString &key)
{
    const QVariant value = store()->value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // INI files and the Windows registry give a stored boolean back as its text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true"_s)
            return true;
        if (text == u"false"_s)
            return false;
    }
    throw PreferencesError("preference \"" + key.toStdString() + "\" is not a boolean");
}

QCoro::Task<> AppShared::init()
{
    store();
    if (!readBool(showcasedKey)) {
        // Whatever an earlier installation left in the secure store goes; the wipe runs on
        // by itself and later store operations queue behind it.
        static_cast<void>(AppSecured::clear());
        localStorage->setValue(showcasedKey, false);
        localStorage->sync();
    }
    co_return;
}

bool AppShared::theme()
{
    return readBool(themeKey).value_or(true);
}

void AppShared::setTheme(bool dark)
{
    store()->setValue(themeKey, dark);
    store()->sync();
}
