/*
 * Builds a bare settings page: a title and a back button in a top row, and a sign-out button
 * below. Signing out starts the wipe of the secured store, empties both account globals and then
 * puts a new AppRoot in place of the window's top page, in that order.
 */
#include "screens/settings.h"

#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_root.h"
#include "src/app_secured.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SettingsScreen2::SettingsScreen2(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"settingsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    auto *top = new QHBoxLayout();
    auto *back = new QPushButton(u"رجوع"_s, this);
    back->setObjectName(u"settingsBack"_s);
    connect(back, &QPushButton::clicked, this, [this] { AppNavigator::pop(this); });
    auto *title = new QLabel(u"الإعدادات"_s, this);
    QFont tf = title->font();
    tf.setPixelSize(22);
    title->setFont(tf);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(back);
    layout->addLayout(top);
    // This stretch of 1 and the later one of 2 share the free height: with 300 px to spare, the
    // button has 100 above it and 200 below.
    layout->addStretch(1);
    auto *signOutButton = new QPushButton(u"تسجيل الخروج"_s, this);
    signOutButton->setObjectName(u"signOut"_s);
    connect(signOutButton, &QPushButton::clicked, this, [this] { signOut(); });
    layout->addWidget(signOutButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    GlobalColors::watch(this, [this, title] {
        // Without autofill the child page would not paint its Window colour.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, GlobalColors::bg(this));
        setPalette(p);
        title->setStyleSheet(u"color: %1;"_s.arg(GlobalColors::css(GlobalColors::textPrimary(this))));
    });
}

void SettingsScreen2::signOut()
{
    // The wipe runs on by itself; later store operations queue behind it.
    static_cast<void>(AppSecured::clear());
    AppGlobals::currentUser.reset();
    AppGlobals::currentVendor.reset();
    NavigatorHost *windowHost = AppNavigator::windowHost(this);
    // Outside a window host the account is already cleared by now, but there is no page to
    // replace.
    if (!windowHost)
        return;
    auto *root = new AppRoot(windowHost);
    // The old root, with this page and its holders, goes once the new one has faded in.
    windowHost->replaceTop(root, NavigatorAnimation::fadeAnimation);
}
