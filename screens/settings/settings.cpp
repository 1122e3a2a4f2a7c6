#include "screens/settings/settings.h"

#include "components/general/icons.h"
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
    layout->addStretch(1);
    auto *signOutButton = new QPushButton(u"تسجيل الخروج"_s, this);
    signOutButton->setObjectName(u"signOut"_s);
    connect(signOutButton, &QPushButton::clicked, this, [this] { signOut(); });
    layout->addWidget(signOutButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    for (QPushButton *b : {back, signOutButton}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
    }
    GlobalColors::watch(this, [this, title, back, signOutButton] {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, GlobalColors::bg(this));
        setPalette(p);
        const auto css = [](const QColor &c) { return GlobalColors::css(c); };
        title->setStyleSheet(u"color: %1;"_s.arg(css(GlobalColors::textPrimary(this))));
        back->setIcon(Icons::beforeText(Icons::material(u"arrow_forward"_s, GlobalColors::textPrimary(this), 18), 6));
        back->setIconSize(QSize(24, 18));
        back->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                            " padding: 0 18px; font-weight: 600; }"
                            "QPushButton:hover { border-color: %4; }"_s.arg(
                                css(GlobalColors::card(this)), css(GlobalColors::textPrimary(this)),
                                css(GlobalColors::border(this)), css(GlobalColors::primary)));
        signOutButton->setIcon(Icons::beforeText(Icons::material(u"logout"_s, GlobalColors::error, 18), 6));
        signOutButton->setIconSize(QSize(24, 18));
        signOutButton->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
            " padding: 0 24px; font-weight: 700; }"
            "QPushButton:hover { background: %4; }"_s.arg(
                css(GlobalColors::withOpacity(GlobalColors::error, 0.12)), css(GlobalColors::error),
                css(GlobalColors::withOpacity(GlobalColors::error, 0.4)),
                css(GlobalColors::withOpacity(GlobalColors::error, 0.2))));
    });
}

void SettingsScreen2::signOut()
{
    // The wipe runs on by itself; later store operations queue behind it.
    static_cast<void>(AppSecured::clear());
    AppGlobals::currentUser.reset();
    AppGlobals::currentVendor.reset();
    NavigatorHost *windowHost = AppNavigator::windowHost(this);
    if (!windowHost)
        return;
    auto *root = new AppRoot(windowHost);
    // The old root, with this page and its holders, goes once the new one has faded in.
    windowHost->replaceTop(root, NavigatorAnimation::fadeAnimation);
}
