// Never part of a program: core_widgets_guard_test compiles it with pos_core's include path, where it
// must not compile.
#include <QtWidgets/QWidget>
