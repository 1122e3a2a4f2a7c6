#pragma once

#include "src/app_secured.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace splash {
class FadeBox;
class LogoView;
class StepBars;
class StepDots;
class Spinner;
class Underline;
} // namespace splash
class TextBlock;

// The first screen whenever a token is stored: the animated logo, the token check, the start-up
// preload and then the dashboard; an error card with three ways out when the check fails.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    enum class LoadStep { init, connecting, auth, data, setup, done };

    explicit SplashScreen(QWidget *parent);
    ~SplashScreen() override;

    // Every timer and animation of the screen runs for its duration times this factor; tests run
    // the steps fast with a small one. Read when a screen is built.
    static void setTimeScaleForTesting(double factor);

    static QString statusText(LoadStep step);
    // 0 to 3: drives the bars and the dots.
    static int position(LoadStep step);

    LoadStep step() const { return _step; }
    int elapsedSeconds() const { return _elapsedSeconds; }
    bool isLoading() const { return _loading; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    // What the step bars and dots are heading for, first bar (the right one) first.
    QList<bool> litBars() const;
    QList<int> barWidths() const;
    QList<bool> litDots() const;
    QList<int> dotSizes() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLogo();
    void buildTitle();
    void buildSubtitle();
    void buildLoadingSection();
    void buildErrorCard();
    void buildReloadButton();
    void _initAnimations();
    void _startSequence();
    QCoro::Task<> checkValidity();
    QCoro::Task<> initData();
    void _setStep(LoadStep step);
    void _showError(const QString &icon, const QString &message);
    void _retry();
    void _openDashboard();
    // While the secure store waits for the keyring's own prompt, that is what the user is told.
    QString _statusText() const
    {
        return AppSecured::isWaiting() ? AppSecured::waitingMessage() : statusText(_step);
    }

    // Applies the state to the widgets; the one place that reads it.
    void render();
    void applyTheme();
    int ms(int duration) const;
    double pulse() const;

    LoadStep _step = LoadStep::init;
    int _elapsedSeconds = 0;
    bool _loading = false;
    std::optional<QString> _errorMessage;
    std::optional<QString> _errorIcon;

    double _scale = 1.0;
    QVariantAnimation *_logoCtrl = nullptr;
    QVariantAnimation *_contentCtrl = nullptr;
    QVariantAnimation *_pulseCtrl = nullptr;
    QVariantAnimation *_shimmerCtrl = nullptr;
    QVariantAnimation *_errorCtrl = nullptr;
    QTimer *_ticker = nullptr;

    splash::LogoView *m_logo = nullptr;
    splash::FadeBox *m_title = nullptr;
    QLabel *m_name = nullptr;
    splash::Underline *m_underline = nullptr;
    splash::FadeBox *m_subtitle = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    splash::FadeBox *m_reloadSlot = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_bottom = nullptr;
    splash::FadeBox *m_loadingBox = nullptr;
    splash::FadeBox *m_errorBox = nullptr;
    splash::FadeBox *m_errorInner = nullptr;
    QWidget *m_errorCard = nullptr;
    QLabel *m_errorIconLabel = nullptr;
    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorSubtitle = nullptr;
    QWidget *m_divider = nullptr;
    TextBlock *m_errorText = nullptr;
    QPushButton *m_exit = nullptr;
    QPushButton *m_backToSignIn = nullptr;
    QPushButton *m_retry = nullptr;
    splash::StepBars *m_bars = nullptr;
    splash::Spinner *m_spinner = nullptr;
    splash::FadeBox *m_statusBox = nullptr;
    QLabel *m_status = nullptr;
    splash::StepDots *m_dots = nullptr;
    QPointer<QWidget> m_bottomShown;
    bool m_reloadShown = false;
};
