#pragma once

#include "blocs/state_holder.h"

struct AppInitial
{
};
struct ThemeChanged
{
};

// The dark-or-light choice, kept in the "theme" preference.
class AppCubit : public Cubit<AppInitial, ThemeChanged>
{
    Q_OBJECT
public:
    // Reads the preference; dark when it is absent or unreadable.
    explicit AppCubit(QObject *parent = nullptr);

    bool isDark() const { return _isDark; }
    // Inverts the theme, stores it and emits a new ThemeChanged.
    void switchTheme();

private:
    bool _isDark = true;
};
