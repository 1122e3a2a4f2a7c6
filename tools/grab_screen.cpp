// Saves what the X display shows as a PNG, or a part of it:
//   pos_grab_screen FILE [X Y WIDTH HEIGHT]
// or writes a smaller copy of a PNG, WIDTH pixels wide:
//   pos_grab_screen --scale IN OUT WIDTH
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

int toInt(const char *text, bool *ok)
{
    return QByteArray(text).toInt(ok);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && QByteArray(argv[1]) == "--scale") {
        bool ok = false;
        const int width = toInt(argv[4], &ok);
        const QImage in(QString::fromLocal8Bit(argv[2]));
        if (!ok || width <= 0 || in.isNull())
            return 2;
        return in.scaledToWidth(width, Qt::SmoothTransformation).save(QString::fromLocal8Bit(argv[3])) ? 0
                                                                                                       : 1;
    }
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 6)
        return 2;
    int rect[4] = {0, 0, -1, -1};
    for (int i = 0; argc == 6 && i < 4; ++i) {
        bool ok = false;
        rect[i] = toInt(argv[2 + i], &ok);
        if (!ok)
            return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen
            && screen->grabWindow(0, rect[0], rect[1], rect[2], rect[3]).save(QString::fromLocal8Bit(argv[1]))
        ? 0
        : 1;
}
