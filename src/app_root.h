#pragma once

#include <QWidget>

// The application's window: frameless, right to left. Its pages arrive with the shell.
class AppRoot : public QWidget
{
    Q_OBJECT
public:
    explicit AppRoot(QWidget *parent = nullptr);
};
