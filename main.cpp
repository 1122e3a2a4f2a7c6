#include <QApplication>

#include "src/app_root.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppRoot root;
    root.show();
    return app.exec();
}
