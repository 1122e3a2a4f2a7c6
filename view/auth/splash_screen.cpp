/*
 * Runs the start-up screen: it plays the entrance, checks the stored token with the backend, loads
 * user, vendor and presets, and opens the dashboard. The coroutines record where they are in
 * _step, _errorMessage and _loading and call render(), which compares that state with what is on
 * show and starts the cross-fades. The widgets are built before the animations, whose callbacks
 * use them. A failed check shows a card whose retry starts checkValidity again, and a ticker
 * brings up the reload button when the start takes long.
 */
#include "view/auth/splash_screen.h"

#include "components/general/accessibility.h"
#include "components/general/app_exit.h"
#include "components/general/icons.h"
#include "components/general/text_block.h"
#include "models/users_model.h"
#include "models/vendors_model.h"
#include "screens/index/main_dashboard.h"
#include "services/apis/auth_api.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "view/auth/splash_fade_box.h"
#include "view/auth/splash_logo.h"
#include "view/auth/splash_motion.h"
#include "view/auth/splash_spinner.h"
#include "view/auth/splash_step_bars.h"
#include "view/auth/splash_step_dots.h"
#include "view/auth/splash_underline.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Copied into _scale when a screen is constructed, so a later change touches only screens built
// after it.
double g_timeScale = 1.0;

using Curves::easeIn;
using Curves::easeInOut;
using Curves::easeOut;
const QEasingCurve &easeOutCubic()
{
    static const QEasingCurve c = Curves::bezier(0.215, 0.61, 0.355, 1);
    return c;
}
const QEasingCurve &elasticOut()
{
    // This curve runs past 1 and swings back before it settles, so the logo briefly grows beyond
    // its full size.
    static const QEasingCurve c = [] {
        QEasingCurve e(QEasingCurve::OutElastic);
        e.setAmplitude(1.0);
        e.setPeriod(0.4);
        return e;
    }();
    return c;
}

// read(i) for each i below count, in order.
template<typename Read> auto eachOf(int count, Read read) -> QList<decltype(read(0))>
{
    QList<decltype(read(0))> out;
    for (int i = 0; i < count; ++i)
        out << read(i);
    return out;
}

} // namespace

using namespace splash;

void SplashScreen::setTimeScaleForTesting(double factor)
{
    // A factor of 0.1 turns a 200 ms delay into 20 ms; zero or less falls back to normal speed.
    g_timeScale = factor > 0 ? factor : 1.0;
}

QString SplashScreen::statusText(LoadStep step)
{
    switch (step) {
    case LoadStep::init:
        return u"جارٍ التهيئة..."_s;
    case LoadStep::connecting:
        return u"التحقق من الاتصال..."_s;
    case LoadStep::auth:
        return u"التحقق من المصادقة..."_s;
    case LoadStep::data:
        return u"تحميل البيانات..."_s;
    case LoadStep::setup:
        return u"إعداد التطبيق..."_s;
    case LoadStep::done:
        return u"مرحباً بك! 👋"_s;
    }
    return {};
}

// Six steps share four positions on the bars and dots. Moving from connecting to auth, or from
// data to setup, changes the text but not the position.
int SplashScreen::position(LoadStep step)
{
    switch (step) {
    case LoadStep::init:
        return 0;
    case LoadStep::connecting:
    case LoadStep::auth:
        return 1;
    case LoadStep::data:
    case LoadStep::setup:
        return 2;
    case LoadStep::done:
        return 3;
    }
    return 0;
}

int SplashScreen::ms(int duration) const
{
    // The lower bound matters for small factors: 200 ms at 0.001 rounds to 0 and is raised to 1.
    return std::max(1, int(std::lround(duration * _scale)));
}

double SplashScreen::pulse() const
{
    // One controller value runs forward then back: 0..0.5 rising, 0.5..1 falling.
    const double v = progress(_pulseCtrl);
    // Folds the loop so that its end meets its start: 0.25 and 0.75 both give 0.5, and 0.5 gives
    // 1. The result therefore stays between 0.6 and 1.0 and does not jump when the loop restarts.
    const double tri = v <= 0.5 ? v * 2.0 : 2.0 - v * 2.0;
    return 0.6 + 0.4 * easeInOut().valueForProgress(tri);
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
    , _scale(g_timeScale)
{
    setLayoutDirection(Qt::RightToLeft);
    // Qt no longer clears the background for this widget, so paintEvent has to fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);

    buildLogo();
    buildTitle();
    buildSubtitle();
    buildReloadButton();
    buildLoadingSection();
    buildErrorCard();

    m_bottom = new QWidget(this);
    auto *stack = new QStackedLayout(m_bottom);
    // Both sections occupy the same place, which lets the old one stay visible under the new one
    // during a cross-fade.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_loadingBox);
    stack->addWidget(m_errorBox);
    m_loadingBox->hide();
    m_errorBox->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 32);
    column->setSpacing(0);
    column->addWidget(m_reloadSlot, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_bottom);

    // The controllers must exist before _startSequence, whose timers start them, and the faded-out
    // starting look must be set before the screen is first painted.
    _initAnimations();
    GlobalColors::watch(this, [this] { applyTheme(); });
    // The keyring's wait can change the status text while _step stays the same, so it needs a
    // render of its own.
    connect(AppSecured::notifier(), &SecureStoreNotifier::waitingChanged, this, [this] { render(); });
    render();
    _startSequence();

    // The ticker: whatever the step, also while an error is shown.
    _ticker = new QTimer(this);
    // The interval is scaled like the animations, so _elapsedSeconds counts ticks, which are real
    // seconds only at a scale of 1.
    _ticker->setInterval(ms(1000));
    connect(_ticker, &QTimer::timeout, this, [this] {
        ++_elapsedSeconds;
        render();
    });
    _ticker->start();
}

SplashScreen::~SplashScreen() = default;

QList<bool> SplashScreen::litBars() const
{
    // Asks the bars themselves, so the answer is what the widget holds and not what _step implies;
    // the three getters below do the same.
    return eachOf(6, [this](int i) { return m_bars->isLit(i); });
}

QList<int> SplashScreen::barWidths() const
{
    return eachOf(6, [this](int i) { return m_bars->barWidth(i); });
}

QList<bool> SplashScreen::litDots() const
{
    return eachOf(3, [this](int i) { return m_dots->isLit(i); });
}

QList<int> SplashScreen::dotSizes() const
{
    return eachOf(3, [this](int i) { return m_dots->diameter(i); });
}

void SplashScreen::buildLogo()
{
    m_logo = new LogoView(this);
}

void SplashScreen::buildTitle()
{
    // Made without a parent: the FadeBox below adopts it and with that its labels.
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_name = new QLabel(u"Sorvanta"_s);
    m_name->setObjectName(u"productName"_s);
    m_name->setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPixelSize(42);
    f.setWeight(QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_name->setFont(f);
    m_underline = new Underline(box);
    col->addWidget(m_name, 0, Qt::AlignHCenter);
    col->addWidget(m_underline, 0, Qt::AlignHCenter);
    m_title = new FadeBox(box, this);
}

void SplashScreen::buildSubtitle()
{
    m_subtitleLabel = new QLabel(u"نظام إدارة المتاجر والمخازن"_s);
    m_subtitleLabel->setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPixelSize(16);
    m_subtitleLabel->setFont(f);
    m_subtitle = new FadeBox(m_subtitleLabel, this);
}

void SplashScreen::buildReloadButton()
{
    m_reload = new QPushButton(u"إعادة التحميل"_s);
    m_reload->setObjectName(u"reloadButton"_s);
    m_reload->setCursor(Qt::PointingHandCursor);
    m_reload->setIconSize(QSize(16, 16));
    connect(m_reload, &QPushButton::clicked, this, [] { AppExit::exit(0); });
    auto *holder = new QWidget;
    auto *l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_reload);
    holder->setFixedHeight(40);
    m_reloadSlot = new FadeBox(holder, this);
    m_reloadSlot->setOpacity(0.0);
    // An opacity of 0 alone would leave an unseen button that still takes clicks and keyboard
    // focus. render() shows it before fading it in and hides it after fading it out.
    m_reload->hide();
}

void SplashScreen::buildLoadingSection()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    m_bars = new StepBars(box, ms(400));
    m_bars->setObjectName(u"stepBars"_s);
    m_spinner = new Spinner(box, ms(1400));
    m_status = new QLabel;
    m_status->setObjectName(u"statusText"_s);
    m_status->setAlignment(Qt::AlignCenter);
    // The keyring's wait, told here in place of the window's notice, is spoken as it comes.
    Accessibility::markNotice(m_status);
    // A box of its own lets the text fade at each change while the bars and dots around it stay as
    // they are.
    m_statusBox = new FadeBox(m_status, box);
    m_dots = new StepDots(box, ms(300));
    m_dots->setObjectName(u"stepDots"_s);
    // The stretch pushes the section to the bottom edge when the error card makes the shared slot
    // taller.
    col->addStretch(1);
    col->addWidget(m_bars, 0, Qt::AlignHCenter);
    col->addWidget(m_spinner, 0, Qt::AlignHCenter);
    col->addWidget(m_statusBox, 0, Qt::AlignHCenter);
    col->addWidget(m_dots, 0, Qt::AlignHCenter);
    m_loadingBox = new FadeBox(box, this);
}

void SplashScreen::buildErrorCard()
{
    m_errorCard = new QWidget;
    m_errorCard->setObjectName(u"errorCard"_s);
    // Lets the style sheet from applyTheme() paint the background and border of this plain widget.
    m_errorCard->setAttribute(Qt::WA_StyledBackground);
    auto *shadow = new QGraphicsDropShadowEffect(m_errorCard);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 8);
    shadow->setColor(GlobalColors::withOpacity(GlobalColors::error, 0.18));
    // A widget can hold only one graphics effect, and the shadow takes the card's. The card's fade
    // must therefore sit on a wrapper.
    m_errorCard->setGraphicsEffect(shadow);

    auto *col = new QVBoxLayout(m_errorCard);
    col->setContentsMargins(20, 18, 20, 18);
    col->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_errorIconLabel = new QLabel;
    m_errorIconLabel->setObjectName(u"errorIcon"_s);
    m_errorIconLabel->setFixedSize(40, 40);
    m_errorIconLabel->setAlignment(Qt::AlignCenter);
    Accessibility::markImage(m_errorIconLabel, 22);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_errorTitle = new QLabel(u"حدث خطأ"_s);
    QFont tf = font();
    tf.setPixelSize(16);
    tf.setBold(true);
    m_errorTitle->setFont(tf);
    m_errorSubtitle = new QLabel(u"تعذّر إكمال العملية"_s);
    titles->addWidget(m_errorTitle);
    titles->addWidget(m_errorSubtitle);
    header->addWidget(m_errorIconLabel);
    header->addLayout(titles, 1);
    col->addLayout(header);

    m_divider = new QWidget;
    m_divider->setFixedHeight(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    col->addWidget(m_divider);

    auto *messageBox = new QWidget;
    messageBox->setObjectName(u"errorMessageBox"_s);
    messageBox->setAttribute(Qt::WA_StyledBackground);
    auto *mb = new QVBoxLayout(messageBox);
    mb->setContentsMargins(14, 12, 14, 12);
    m_errorText = new TextBlock;
    m_errorText->setObjectName(u"errorMessage"_s);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setLineHeight(1.5);
    // What a reader speaks as the card comes.
    Accessibility::markNotice(m_errorText);
    mb->addWidget(m_errorText);
    col->addWidget(messageBox);

    // Right to left: exit, back to sign-in, retry, sharing the width 1 : 2 : 1.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_exit = new QPushButton(u"خروج"_s);
    m_exit->setObjectName(u"exitButton"_s);
    m_backToSignIn = new QPushButton(u"رجوع للتسجيل"_s);
    m_backToSignIn->setObjectName(u"backToSignInButton"_s);
    m_retry = new QPushButton(u"إعادة المحاولة"_s);
    m_retry->setObjectName(u"retryButton"_s);
    for (QPushButton *b : {m_exit, m_backToSignIn, m_retry}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(42);
        b->setIconSize(QSize(18, 18));
    }
    buttons->addWidget(m_exit, 1);
    buttons->addWidget(m_backToSignIn, 2);
    buttons->addWidget(m_retry, 1);
    col->addLayout(buttons);
    connect(m_exit, &QPushButton::clicked, this, [] { AppExit::exit(0); });
    // Takes the same way as a finished start; _openDashboard() is not told which of the two it
    // was.
    connect(m_backToSignIn, &QPushButton::clicked, this, [this] { _openDashboard(); });
    connect(m_retry, &QPushButton::clicked, this, [this] { _retry(); });

    // Two wrappers fade the card for different reasons: this one carries the entrance with its
    // slide, driven by _errorCtrl, and m_errorBox carries the cross-fade with the loading section.
    // Their opacities multiply. The missing parent is supplied when the layout below takes the
    // box.
    m_errorInner = new FadeBox(m_errorCard, nullptr);
    auto *outer = new QWidget;
    auto *ol = new QVBoxLayout(outer);
    ol->setContentsMargins(32, 8, 32, 0);
    ol->addStretch(1);
    ol->addWidget(m_errorInner);
    m_errorBox = new FadeBox(outer, this);
}

// The controllers run linearly and each callback applies its own easing, so one controller can
// drive several curves. Pulse and shimmer start here and loop without end; logo and content wait
// for _startSequence, and the error entrance waits for _showError.
void SplashScreen::_initAnimations()
{
    _logoCtrl = controller(this, ms(900), [this] {
        const double t = progress(_logoCtrl);
        m_logo->scale = elasticOut().valueForProgress(t);
        // The opacity is done at half time, while the scale is still swinging: at t = 0.25 its
        // curve is read at 0.5, from t = 0.5 on at 1.
        m_logo->opacity = easeOut().valueForProgress(std::min(1.0, t / 0.5));
        m_logo->update();
    });
    _contentCtrl = controller(this, ms(700), [this] {
        const double t = progress(_contentCtrl);
        const double o = easeOut().valueForProgress(t);
        m_title->setOpacity(o);
        // The title starts 0.3 of its height too low and rises to its place as t reaches 1.
        m_title->setSlide(0.3 * (1.0 - easeOutCubic().valueForProgress(t)));
        m_subtitle->setOpacity(o);
    });
    // One loop holds both the rise and the fall, hence twice the length: 3600 ms at normal speed.
    _pulseCtrl = controller(this, 2 * ms(1800), [this] {
        const double p = pulse();
        m_logo->pulse = p;
        m_logo->update();
        m_spinner->pulse = p;
        // Only the strips that hold the background glows are repainted, not the whole window. The
        // upper glow ends at y = 280 and the lower one begins 220 above the bottom, so both fit
        // into 300; a larger glow in paintEvent needs taller strips.
        update(0, 0, width(), 300);
        update(0, height() - 300, width(), 300);
    });
    _pulseCtrl->setLoopCount(-1);
    _shimmerCtrl = controller(this, ms(2200), [this] {
        // Runs from -1 to 2, the range in which the band enters and leaves the tile. There is no
        // update() here: the pulse's ticks repaint the logo, so the band is seen moving only while
        // the pulse runs.
        m_logo->shimmer = -1.0 + 3.0 * easeInOut().valueForProgress(progress(_shimmerCtrl));
    });
    _shimmerCtrl->setLoopCount(-1);
    _errorCtrl = controller(this, ms(500), [this] {
        const double t = progress(_errorCtrl);
        m_errorInner->setOpacity(easeOut().valueForProgress(t));
        m_errorInner->setSlide(0.4 * (1.0 - easeOutCubic().valueForProgress(t)));
    });

    // The callbacks set these values only once their controllers run, so the look before that is
    // set by hand. The numbers must match the callbacks' values at t = 0, or the entrance begins
    // with a jump.
    m_title->setOpacity(0.0);
    m_title->setSlide(0.3);
    m_subtitle->setOpacity(0.0);
    m_errorInner->setOpacity(0.0);
    m_errorInner->setSlide(0.4);

    _pulseCtrl->start();
    _shimmerCtrl->start();
}

void SplashScreen::_startSequence()
{
    // Timers belong to the screen: none fires once it is gone.
    QTimer::singleShot(ms(200), this, [this] { _logoCtrl->start(); });
    // The content starts at 700 ms while the logo, running from 200 to 1100, is still moving, so
    // the two entrances overlap.
    QTimer::singleShot(ms(700), this, [this] { _contentCtrl->start(); });
    QTimer::singleShot(ms(1400), this, [this] {
        // Until now render() had neither an error nor loading to show and left the bottom slot
        // empty.
        _loading = true;
        render();
        checkValidity();
    });
}

QCoro::Task<> SplashScreen::checkValidity()
{
    // The screen can be destroyed while a reply is awaited. The pointer then turns null, so it has
    // to be tested after each co_await before a member is touched.
    QPointer<SplashScreen> self(this);
    _setStep(LoadStep::connecting);
    ServiceResult reply;
    try {
        reply = co_await AuthApi().tokenChecker();
    } catch (const std::exception &failure) {
        // The stored token could not be read.
        if (self)
            self->_showError(u"error_outline"_s, QString::fromUtf8(failure.what()));
        co_return;
    }
    if (!self)
        co_return;
    // No usable answer is told apart from a refused token, since trying again may help here
    // without a new sign-in.
    if (reply.isNone() || reply.isFailure()) {
        _showError(u"wifi_off"_s, u"تعذّر الاتصال بالخادم، تحقق من الإنترنت وأعد المحاولة."_s);
        co_return;
    }
    if (reply.successIsFalse()) {
        // Only a refusal passes through this step; an accepted token goes from connecting straight
        // to data.
        _setStep(LoadStep::auth);
        // The server's message is used only if it is there and is a string; otherwise the built-in
        // text about the ended session stands in.
        const Json &json = reply.json();
        const auto message = json.find("message");
        _showError(u"hourglass_empty"_s,
                   message != json.end() && message->is_string()
                       ? QString::fromStdString(message->get<std::string>())
                       : u"انتهت صلاحية الجلسة، يرجى تسجيل الدخول مجدداً."_s);
        co_return;
    }
    const Json &json = reply.json();
    // Not being refused is not enough: success must be present and be the boolean true. The order
    // of the tests matters, because indexing a constant JSON object with a key it lacks is
    // undefined.
    const bool valid = json.is_object() && json.contains("success") && json["success"].is_boolean()
        && json["success"].get<bool>();
    if (!valid)
        co_return; // stays at connecting; the reload button is the way out
    _setStep(LoadStep::data);
    try {
        const auto user = json.find("user");
        const auto gym = json.find("gym");
        if (user == json.end() || gym == json.end() || !user->is_object() || !gym->is_object())
            co_return;
        // Both are parsed before either global is assigned, so an exception from the second leaves
        // the previous user and vendor in place.
        Users u = Users::fromJson(*user);
        Vendors v = Vendors::fromJson(*gym);
        AppGlobals::currentUser = std::move(u);
        AppGlobals::currentVendor = std::move(v);
    } catch (const std::exception &) {
        co_return; // stays at data; the reload button is the way out
    }
    co_await initData();
}

QCoro::Task<> SplashScreen::initData()
{
    QPointer<SplashScreen> self(this);
    _setStep(LoadStep::setup);
    // There are three ways on: an exception puts its text on the card, false without an exception
    // leaves the screen at setup, and true leads to the dashboard.
    bool done = false;
    QString failure;
    try {
        done = co_await AppPresets::initData(this);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = u"Error"_s;
    } catch (...) {
        failure = u"Error"_s;
    }
    // Tested once for all outcomes, which is why the handlers above only note the text and do not
    // show it.
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        _showError(u"error_outline"_s, failure);
        co_return;
    }
    if (!done)
        co_return;
    _setStep(LoadStep::done);
    // The pause leaves the welcome on screen for 800 ms at normal speed. With the screen as
    // context the call is dropped if the screen goes first.
    QTimer::singleShot(ms(800), this, [this] { _openDashboard(); });
}

void SplashScreen::_openDashboard()
{
    auto *dashboard = new MainDashboard(AppNavigator::host(this));
    AppNavigator::pushR(this, dashboard, NavigatorAnimation::fadeAnimation);
}

void SplashScreen::_setStep(LoadStep step)
{
    _step = step;
    render();
}

void SplashScreen::_showError(const QString &icon, const QString &message)
{
    _errorMessage = message;
    _errorIcon = icon;
    _loading = false;
    // Comes before the notice because render() puts the new message into m_errorText, and the
    // notice should speak that one.
    render();
    Accessibility::showNotice(m_errorText);
    // Started again from 0, so a second error plays the whole entrance even if the first had
    // finished or was still running.
    _errorCtrl->stop();
    _errorCtrl->setStartValue(0.0);
    _errorCtrl->setEndValue(1.0);
    _errorCtrl->start();
}

void SplashScreen::_retry()
{
    _errorMessage.reset();
    _errorIcon.reset();
    _step = LoadStep::init;
    _loading = true;
    // Gives the new attempt the full wait before the reload button is offered.
    _elapsedSeconds = 0;
    render();
    _errorCtrl->stop();
    _errorCtrl->setCurrentTime(0);
    // The card vanishes at once this way, although its outer box is still cross-fading, and
    // _showError finds it ready for the next entrance.
    m_errorInner->setOpacity(0.0);
    m_errorInner->setSlide(0.4);
    // A token whose save the keyring refused is offered to it again, with a prompt of its own; the
    // check's token read takes its turn after it, and a second refusal shows on the card again.
    []() -> QCoro::Task<> {
        // The lambda captures nothing, so the coroutine can go on after the lambda object and even
        // the screen are gone. Nobody awaits its result, so a failure ends here.
        try {
            co_await AppSecured::saveAgain();
        } catch (const std::exception &) { }
    }();
    // Called without waiting for the save to end.
    checkValidity();
}

// Brings the widgets into line with the state. It runs at each tick as well as after each change,
// so it must bear repetition: a part starts its animation only when its goal differs from what it
// last showed.
void SplashScreen::render()
{
    const bool error = _errorMessage.has_value();
    const QColor border = GlobalColors::border(this);

    // Step bars, dots and the status text.
    const int p = position(_step);
    m_bars->set(p, border);
    m_dots->set(p, border);
    // Without this comparison the text would fade in anew at each tick.
    if (m_status->text() != _statusText()) {
        m_status->setText(_statusText());
        // Ordinary steps change silently for a screen reader; only the keyring's wait is
        // announced, as the user may have to act on it.
        if (AppSecured::isWaiting())
            Accessibility::showNotice(m_status);
        m_statusBox->updateGeometry(); // a longer text (the keyring's wait) needs a wider box
        m_statusBox->setOpacity(0.0);
        auto *fade = controller(m_statusBox, ms(250), {});
        connect(fade, &QVariantAnimation::valueChanged, m_statusBox,
                [this, fade] { m_statusBox->setOpacity(easeOut().valueForProgress(progress(fade))); });
        // render() keeps no pointer to its fades, so each one deletes itself when it ends.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The reload slot: after the sixth second, while no error is shown.
    const bool reload = _elapsedSeconds > 6 && !error;
    if (reload != m_reloadShown) {
        m_reloadShown = reload;
        if (reload)
            m_reload->show();
        auto *fade = controller(m_reloadSlot, ms(300), {});
        // Starting from the present opacity avoids a jump when the direction turns midway: fading
        // out from 0.4 passes 0.2 at half time.
        const double from = m_reloadSlot->opacity();
        connect(fade, &QVariantAnimation::valueChanged, m_reloadSlot, [this, fade, from, reload] {
            m_reloadSlot->setOpacity(from + ((reload ? 1.0 : 0.0) - from) * progress(fade));
        });
        connect(fade, &QVariantAnimation::finished, m_reload, [this, reload] {
            if (!reload)
                m_reload->hide();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The bottom slot: the error card, else the loading section, else nothing; cross-faded.
    FadeBox *target = error ? m_errorBox : (_loading ? m_loadingBox : nullptr);
    if (target != m_bottomShown.data()) {
        FadeBox *previous = static_cast<FadeBox *>(m_bottomShown.data());
        // Recorded before the fade ends, so the next render() sees no difference and does not
        // start a second one.
        m_bottomShown = target;
        auto *fade = controller(m_bottom, ms(350), {});
        if (target) {
            // Set before show(), or the section would flash at its old opacity for a frame.
            target->setOpacity(0.0);
            target->show();
            target->raise();
        }
        connect(fade, &QVariantAnimation::valueChanged, m_bottom, [fade, target, previous] {
            const double t = progress(fade);
            if (target)
                target->setOpacity(easeOut().valueForProgress(t));
            if (previous)
                previous->setOpacity(1.0 - easeIn().valueForProgress(t));
        });
        connect(fade, &QVariantAnimation::finished, m_bottom, [this, previous] {
            // A quick retry can make the previous section the wanted one again before this fade
            // ends; it must then stay visible.
            if (previous && previous != m_bottomShown.data())
                previous->hide();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The logo, the underline and the glows turn to the error colours while an error is shown.
    if (m_logo->error != error || (error && _errorIcon && m_logo->errorIcon != *_errorIcon)) {
        m_logo->error = error;
        // After a retry _errorIcon is empty and the logo keeps the old name, so there is still an
        // icon to draw while iconMix falls back to 0.
        if (_errorIcon)
            m_logo->errorIcon = *_errorIcon;
        // Two animations, because the icon is swapped within 400 ms while the colours take 600.
        auto *colours = controller(m_logo, ms(600), {});
        auto *icon = controller(m_logo, ms(400), {});
        // Both start from the present mix, so an error that clears midway turns back from there.
        const double c0 = m_logo->errorMix, i0 = m_logo->iconMix;
        const double target1 = error ? 1.0 : 0.0;
        connect(colours, &QVariantAnimation::valueChanged, m_logo, [this, colours, c0, target1] {
            m_logo->errorMix = c0 + (target1 - c0) * progress(colours);
            // Copied from the logo, not computed again, so the two change colour in step.
            m_underline->errorMix = m_logo->errorMix;
            m_logo->update();
            m_underline->update();
        });
        connect(icon, &QVariantAnimation::valueChanged, m_logo, [this, icon, i0, target1] {
            m_logo->iconMix = i0 + (target1 - i0) * progress(icon);
            m_logo->update();
        });
        colours->start(QAbstractAnimation::DeleteWhenStopped);
        icon->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (error) {
        m_errorText->setText(*_errorMessage);
        m_errorIconLabel->setPixmap(
            Icons::material(_errorIcon.value_or(u"error_outline"_s), GlobalColors::error, 22));
    }
    // Repaints the background too, whose upper glow depends on _errorMessage.
    update();
}

// The colours are baked into the style sheets and icons, so a change of theme has to build them
// all again. Widgets created later with theme colours need a line here too.
void SplashScreen::applyTheme()
{
    const QColor bg = GlobalColors::bg(this);
    const QColor surface = GlobalColors::surface(this);
    const QColor border = GlobalColors::border(this);
    const QColor text = GlobalColors::textPrimary(this);
    const QColor secondary = GlobalColors::textSecondary(this);
    const auto css = [](const QColor &c) {
        return GlobalColors::css(c);
    };

    QPalette pal = palette();
    pal.setColor(QPalette::Window, bg);
    setPalette(pal);

    m_name->setStyleSheet(u"color:%1;"_s.arg(css(text)));
    m_subtitleLabel->setStyleSheet(u"color:%1;"_s.arg(css(secondary)));
    m_status->setStyleSheet(u"color:%1;"_s.arg(css(secondary)));
    m_spinner->border = border;

    m_reload->setIcon(Icons::materialIcon(u"restart_alt"_s, secondary, 16));
    m_reload->setStyleSheet(u"QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:12px;"
                            "padding:6px 14px;}QPushButton:hover{border-color:%4;}"_s.arg(
                                css(surface), css(secondary), css(border), css(GlobalColors::primary)));

    // The rules go by object name, so they reach the card and the message box inside it but not
    // the labels and buttons.
    m_errorCard->setStyleSheet(u"#errorCard{background:%1;border:1px solid %2;border-radius:20px;}"
                               "#errorMessageBox{background:%3;border-radius:12px;}"_s.arg(
                                   css(surface), css(GlobalColors::withOpacity(GlobalColors::error, 0.35)),
                                   css(GlobalColors::withOpacity(GlobalColors::error, 0.08))));
    m_errorIconLabel->setStyleSheet(u"background:%1;border-radius:10px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::error, 0.14))));
    m_errorTitle->setStyleSheet(u"color:%1;"_s.arg(css(GlobalColors::error)));
    m_errorSubtitle->setStyleSheet(u"color:%1;"_s.arg(css(secondary)));
    m_divider->setStyleSheet(u"background:%1;"_s.arg(css(border)));
    m_errorText->setColour(text);

    m_exit->setIcon(Icons::materialIcon(u"close"_s, text, 18));
    m_exit->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
        "padding:0 10px;}QPushButton:hover{border-color:%3;}"_s.arg(css(text), css(border),
                                                                    css(GlobalColors::error)));
    // Under the pointer the button's own colour becomes 12 percent lighter, so one colour is
    // enough for both states.
    const auto filled = [&](const QColor &c) {
        return u"QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:0 10px;}"
               "QPushButton:hover{background:%2;}"_s.arg(css(c), css(c.lighter(112)));
    };
    m_backToSignIn->setIcon(Icons::materialIcon(u"login"_s, Qt::white, 18));
    m_backToSignIn->setStyleSheet(filled(GlobalColors::info));
    m_retry->setIcon(Icons::materialIcon(u"refresh"_s, Qt::white, 18));
    m_retry->setStyleSheet(filled(GlobalColors::primary));

    // The bars and dots get their border colour only through render(), so it has to follow.
    render();
}

void SplashScreen::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(rect(), GlobalColors::bg(this));

    // The grid: lines every 48 pixels, 0.5 wide.
    p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::border(this), 0.25), 0.5));
    for (int x = 0; x < width(); x += 48)
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (int y = 0; y < height(); y += 48)
        p.drawLine(QPointF(0, y), QPointF(width(), y));

    // Two glows that breathe with the pulse.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The pulse scales both glows; the upper one moves between 0.096 and 0.16 in opacity.
    const double pl = pulse();
    const auto glow = [&](const QRectF &box, const QColor &colour, double opacity) {
        // The boxes are square and the radius is half their width, so the colour reaches zero
        // exactly at the ellipse's edge and leaves no rim.
        QRadialGradient g(box.center(), box.width() / 2);
        g.setColorAt(0, GlobalColors::withOpacity(colour, opacity));
        g.setColorAt(1, GlobalColors::withOpacity(colour, 0));
        p.setBrush(g);
        p.drawEllipse(box);
    };
    // The centre lies 80 pixels in from the right and top edges, so part of the glow is cut off.
    // Its colour switches at once with the error, without the blend the logo gets.
    glow(QRectF(width() - 400 + 120, -120, 400, 400),
         _errorMessage ? GlobalColors::error : GlobalColors::primary, 0.16 * pl);
    // Centred 60 pixels in from the left and bottom edges, and fainter than the upper glow.
    glow(QRectF(-100, height() - 320 + 100, 320, 320), GlobalColors::primaryLight, 0.1 * pl);
}
