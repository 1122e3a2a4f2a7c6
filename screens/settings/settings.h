#pragma once

#include <QWidget>

// The settings page, opened above the dashboard: for now the way back and the sign-out.
class SettingsScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsScreen2(QWidget *parent);

    // Wipes the stored token, forgets the signed-in user and shop and starts a new root.
    void signOut();
};
