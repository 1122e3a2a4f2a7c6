#pragma once

#include <QWidget>

// Sign-in, sign-up and password reset. Provides its own AuthCubit for its lifetime; a successful
// sign-in or sign-up replaces the page that holds it by the splash screen.
class AuthScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AuthScreen(QWidget *parent = nullptr);

private:
    class AuthView;
    AuthView *_view = nullptr;
};
