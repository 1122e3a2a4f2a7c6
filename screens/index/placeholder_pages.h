#pragma once

#include <QString>
#include <QWidget>

// A page whose feature is not built yet: its title on the page background.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, QWidget *parent);
};
