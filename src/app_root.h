#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>

class KeyringNotice;
class NavigatorHost;
class QObject;

// The nine application-wide holders, each created at its first look-up below owner.
void provideRootHolders(QObject *owner);

// The root: provides the application-wide holders, applies the theme and picks the first screen
// from the stored token.
class AppRoot : public QWidget
{
    Q_OBJECT
public:
    explicit AppRoot(QWidget *parent = nullptr);
    ~AppRoot() override;

    static QPalette _buildTheme(bool dark);
    static constexpr int themeFadeMs = 200;

    NavigatorHost *navigator() const { return m_navigator; }
    KeyringNotice *keyringNotice() const { return m_keyringNotice; }

private:
    void build();
    void readToken();
    void fadeFrom(const QPixmap &before);

    NavigatorHost *m_navigator = nullptr;
    KeyringNotice *m_keyringNotice = nullptr;
    QPointer<QWidget> m_firstScreen;
    int m_readGeneration = 0;
    bool m_built = false;
};

// The frameless top-level window; its own navigator holds the root (and a new root after a
// sign-out).
class AppWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);
    NavigatorHost *navigator() const { return m_navigator; }

private:
    NavigatorHost *m_navigator = nullptr;
};
