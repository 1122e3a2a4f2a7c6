#pragma once

#include "components/general/feature_page.h"

#include <QWidget>

class AuthCubit;

// Sign-in, sign-up and password reset. Provides its own AuthCubit for its lifetime; a successful
// sign-in or sign-up replaces the page that holds it by the splash screen.
class AuthScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AuthScreen(QWidget *parent = nullptr);

private:
    class AuthView;
    QWidget *m_body = nullptr; // the view
    // Last: it goes first, taking the view before the holder.
    FeaturePage<AuthCubit> m_skeleton;
};
