#include "src/app_root.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCursor>

using namespace Qt::Literals::StringLiterals;

AppRoot::AppRoot(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(u"sorvanta_desktop Dravoline"_s);
    resize(1280, 760);
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}
