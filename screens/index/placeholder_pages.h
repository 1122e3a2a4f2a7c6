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

// The transactions page: provides its own holder and fetches the list at once.
class TransactionsScreen2 : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit TransactionsScreen2(QWidget *parent);
};
