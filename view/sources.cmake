# view/: the splash screen and its painted parts, in pos_ui.
list(APPEND POS_UI_SOURCES
  view/auth/splash_fade_box.h
  view/auth/splash_glide.h
  view/auth/splash_logo.h
  view/auth/splash_motion.cpp
  view/auth/splash_motion.h
  view/auth/splash_screen.cpp
  view/auth/splash_screen.h
  view/auth/splash_spinner.h
  view/auth/splash_step_bars.h
  view/auth/splash_step_dots.h
  view/auth/splash_underline.h
)
