/*
 * Loads the theme flag at construction and, on a switch, flips and stores it before emitting, so
 * listeners read the new value.
 */
#include "blocs/app_bloc/app_cubit.h"

#include "src/app_shared.h"

#include <QDebug>

AppCubit::AppCubit(QObject *parent)
    : Cubit(parent)
{
    try {
        _isDark = AppShared::theme();
    } catch (const PreferencesError &e) {
        qDebug() << "theme preference unreadable:" << e.what();
        _isDark = true;
    }
}

void AppCubit::switchTheme()
{
    _isDark = !_isDark;
    AppShared::setTheme(_isDark);
    emitState(ThemeChanged {});
}
