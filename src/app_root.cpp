/*
 * Builds the root widget, which shows the dashboard at once and swaps it for the splash screen if
 * a stored token turns up. The constructor, and later each change of AppCubit, runs build(), which
 * applies the palette and starts a token read in the background. m_firstScreen and
 * m_readGeneration decide whether the answer to that read may still change the page. On a change,
 * a picture of the old look is laid over the new one and faded out. AppWindow is the outer shell,
 * with a separate navigator of its own.
 */
#include "src/app_root.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/auth_bloc/auth_cubit.h"
#include "blocs/cashier_bloc/cashier_cubit.h"
#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/reports_bloc/reports_cubit.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "blocs/treasury_bloc/treasury_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/keyring_notice.h"
#include "screens/index/main_dashboard.h"
#include "screens/index/page_factory.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_secured.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// Must run before the first lookup below owner; AppRoot calls it ahead of its navigator and pages
// for that reason.
void provideRootHolders(QObject *owner)
{
    Providers::provide<ClientsCubit>(owner);
    Providers::provide<AuthCubit>(owner);
    Providers::provide<ProductsCubit>(owner);
    Providers::provide<EmployeesCubit>(owner);
    Providers::provide<TransactionsCubit>(owner);
    Providers::provide<TreasuryCubit>(owner);
    Providers::provide<ReportsCubit>(owner);
    Providers::provide<CashierCubit>(owner);
    Providers::provide<AppCubit>(owner);
}

QPalette AppRoot::_buildTheme(bool dark)
{
    // Pages take most colours from GlobalColors; the palette covers what the toolkit draws itself.
    QPalette p;
    const QColor window = dark ? QColor(0x0B, 0x0E, 0x1D) : QColor(0xF4, 0xF5, 0xFA);
    const QColor text = dark ? QColor(0xEE, 0xEE, 0xF4) : QColor(0x12, 0x14, 0x1E);
    const QColor base = dark ? QColor(0x21, 0x25, 0x3A) : QColor(0xFF, 0xFF, 0xFF);
    const QColor seed(0x00, 0xD9, 0x5F);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x1A, 0x1D, 0x27) : QColor(0xEE, 0xF0, 0xFA));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0x8A, 0x8F, 0xAB) : QColor(0x5A, 0x60, 0x7A));
    // darker(130) divides the brightness by 1.3, so (0, 217, 95) becomes about (0, 167, 73) behind
    // the white highlighted text.
    p.setColor(QPalette::Highlight, dark ? seed.darker(130) : seed);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, seed);
    return p;
}

AppRoot::AppRoot(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"appRoot"_s);
    setLayoutDirection(Qt::RightToLeft);
    Accessibility::install();
    provideRootHolders(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new NavigatorHost(this);
    layout->addWidget(m_navigator);
    if (AppPresets::myCursor)
        setCursor(*AppPresets::myCursor);

    // The first screen while the token is read, and whenever there is none.
    auto *dashboard = new MainDashboard(m_navigator);
    m_navigator->setRoot(dashboard);
    // Marks the one page readToken may replace. As a QPointer it turns null if the page is deleted
    // elsewhere, and the swap is then skipped.
    m_firstScreen = dashboard;

    // While the store waits for the keyring, whatever the root shows says so; the splash screen
    // says it in its own status line.
    m_keyringNotice = new KeyringNotice(this, [this] {
        const QWidget *top = m_navigator ? m_navigator->top() : nullptr;
        return top && top->inherits("SplashScreen");
    });
    connect(m_navigator, &NavigatorHost::topChanged, m_keyringNotice, &KeyringNotice::refresh);

    AppCubit *theme = lookup<AppCubit>(this);
    connect(theme, &StateHolder::changed, this, [this] {
        // Taken before build() changes the palette. grab() paints child widgets too, so a change
        // in the middle of a fade starts from the blend on screen.
        const QPixmap before = grab();
        build();
        fadeFrom(before);
    });
    build();
}

AppRoot::~AppRoot()
{
    // Pages go before the holders they look up.
    delete m_navigator;
    // The notice is not deleted here and its callback tests this pointer, so null keeps it from
    // reaching a freed navigator.
    m_navigator = nullptr;
}

void AppRoot::build()
{
    const bool dark = lookup<AppCubit>(this)->isDark();
    setPalette(_buildTheme(dark));
    setAutoFillBackground(true);
    readToken();
}

void AppRoot::readToken()
{
    // Only the newest read counts. If a theme change starts read 2 while read 1 still waits,
    // answer 1 finds 1 != 2 and is dropped.
    const int generation = ++m_readGeneration;
    QPointer<AppRoot> self(this);
    // self and generation are parameters because a coroutine keeps those in its own frame;
    // captures would die with this temporary lambda while the read still waits.
    [](QPointer<AppRoot> self, int generation) -> QCoro::Task<> {
        std::optional<QString> token;
        try {
            token = co_await AppSecured::readString();
        } catch (const std::exception &) {
            // A failed read counts as no token, so the dashboard stays.
            token.reset();
        }
        if (!self || generation != self->m_readGeneration)
            co_return;
        // Once the first screen has been replaced, a later read changes nothing.
        if (!token || !self->m_firstScreen || self->m_navigator->top() != self->m_firstScreen
            || self->m_navigator->depth() != 1)
            co_return;
        QWidget *splash = createSplashScreen(self->m_navigator);
        QWidget *old = self->m_firstScreen;
        // The splash screen is on top before the old page is deleted. Clearing m_firstScreen makes
        // later reads stop at the check above.
        self->m_navigator->setRoot(splash);
        self->m_firstScreen = nullptr;
        delete old;
    }(self, generation);
}

void AppRoot::fadeFrom(const QPixmap &before)
{
    if (before.isNull() || !isVisible())
        return;
    auto *cover = new QLabel(this);
    cover->setPixmap(before);
    // No layout manages the cover, so it gets its place and size by hand.
    cover->setGeometry(rect());
    // Clicks go through to the pages during the fade.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *effect = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(effect);
    cover->show();
    cover->raise();
    // The fade is linear: after 100 of the 200 ms the old look is at opacity 0.5.
    auto *anim = new QPropertyAnimation(effect, "opacity", cover);
    anim->setDuration(themeFadeMs);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    // The effect and the animation are children of the cover and go with it.
    connect(anim, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    anim->start();
}

AppWindow::AppWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(u"sorvanta_desktop Dravoline"_s);
    setLayoutDirection(Qt::RightToLeft);
    // Before any of the window's widgets is asked for: our interfaces in place of Qt's where they differ.
    Accessibility::install();
    setMinimumSize(900, 600);
    resize(1280, 760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Left empty here; the root is put in through navigator().
    m_navigator = new NavigatorHost(this);
    layout->addWidget(m_navigator);
}
