# src/: the token store, the preferences and the application-wide state go to pos_core; the theme
# colours and the navigator (which the page kit uses) to pos_kit; the root and the start-up to pos_ui.
list(APPEND POS_CORE_SOURCES
  src/app_globals.cpp
  src/app_globals.h
  src/app_secured.cpp
  src/app_secured.h
  src/app_shared.cpp
  src/app_shared.h
)
list(APPEND POS_KIT_SOURCES
  src/app_colors.cpp
  src/app_colors.h
  src/app_navigator.cpp
  src/app_navigator.h
)
list(APPEND POS_UI_SOURCES
  src/app_presets.cpp
  src/app_presets.h
  src/app_root.cpp
  src/app_root.h
)
