/*
 * Downloads an update while showing its state in a dialog. The first show event starts the
 * coroutine _run(), whose callbacks store progress and status in the dialog's fields and call
 * render(). render() is the one place that carries those fields over to the widgets, so a change
 * of state means setting the fields first and rendering afterwards. The progress line animates
 * itself until a progress above zero arrives, and a failure swaps the note for the close button.
 */
#include "components/index/update_progress_dialog.h"

#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "services/update/updater_service.h"
#include "src/app_colors.h"

#include <QLabel>

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace progress_ui {

// 8 pixels high with rounded ends; runs back and forth while the progress is not known.
class ProgressLine : public QWidget
{
public:
    explicit ProgressLine(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(8);
        setMinimumWidth(260);
        m_run = new QVariantAnimation(this);
        m_run->setStartValue(0.0);
        m_run->setEndValue(1.0);
        m_run->setDuration(1500);
        // A loop count of -1 repeats the run until stop() is called.
        m_run->setLoopCount(-1);
        connect(m_run, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    double value = 0.0;
    QColor track;
    QColor fill;
    // To be called after changing value or the colours. Zero or less counts as unknown progress
    // and keeps the animation going; anything above stops it and draws a fixed bar. An animation
    // already under way is left to run on, so frequent renders do not disturb it.
    void sync()
    {
        const bool indeterminate = value <= 0.0;
        if (indeterminate && m_run->state() != QAbstractAnimation::Running)
            m_run->start();
        else if (!indeterminate)
            m_run->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 4, 4);
        p.setBrush(fill);
        const double w = width();
        QRectF bar;
        if (value > 0.0) {
            // Fills from the start of the line, the right in a right-to-left layout.
            const double len = w * std::min(1.0, value);
            bar = QRectF(w - len, 0, len, height());
        } else {
            // The bar enters at the right edge and leaves at the left, then starts over. At a
            // width of 260 it is 78 long: its left end goes from 260 at t = 0 to -78 at t = 1, and
            // the intersection cuts off what lies outside the line.
            const double t = m_run->currentValue().toDouble();
            const double len = w * 0.3;
            bar = QRectF(w - (w + len) * t, 0, len, height()).intersected(QRectF(rect()));
        }
        p.drawRoundedRect(bar, 4, 4);
    }

private:
    QVariantAnimation *m_run;
};

} // namespace progress_ui

UpdateProgressDialog::UpdateProgressDialog(QString link, QWidget *context)
    : AppDialog(context, false)
    , m_link(std::move(link))
    , _status(u"جاري تحميل التحديث..."_s)
{
    auto *col = content();
    col->setAlignment(Qt::AlignHCenter);
    col->setSpacing(14);
    m_icon = new QLabel;
    m_icon->setFixedSize(48, 48);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(u"updateStatus"_s);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    // Its failure is spoken as it comes.
    Accessibility::markNotice(m_statusLabel);
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    m_statusLabel->setFont(f);
    m_bar = new progress_ui::ProgressLine(this);
    m_note = new QLabel(u"لا تغلق التطبيق"_s);
    m_note->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(12);
    m_note->setFont(small);
    m_close = new QPushButton(u"إغلاق"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, &AppDialog::dismiss);
    col->addWidget(m_icon, 0, Qt::AlignHCenter);
    col->addWidget(m_statusLabel);
    col->addWidget(m_bar);
    col->addWidget(m_note);
    col->addWidget(m_close, 0, Qt::AlignHCenter);
    // Registered last, because render() uses the widgets created above without checking for null.
    GlobalColors::watch(this, [this] { render(); });
}

// A dialog can be shown more than once, for example after being hidden; m_started keeps a second
// show event from starting another download.
void UpdateProgressDialog::showEvent(QShowEvent *event)
{
    AppDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    _run();
}

// The caller drops the returned task, so nobody would see a failure that left this coroutine;
// standard exceptions are therefore turned into the failed state here.
QCoro::Task<> UpdateProgressDialog::_run()
{
    // The dialog may be destroyed while the download is awaited. The guarded pointer turns null
    // then, and the callbacks do nothing.
    QPointer<UpdateProgressDialog> self(this);
    // Named locals: GCC 12 destroys lambda temporaries built inside a co_await expression twice.
    UpdaterService::ProgressCallback onProgress = [self](double p) {
        if (self) {
            self->_progress = p;
            self->render();
        }
    };
    UpdaterService::StatusCallback onStatus = [self](const QString &s) {
        if (self) {
            self->_status = s;
            self->render();
        }
    };
    try {
        co_await UpdaterService::downloadAndInstall(m_link, std::move(onProgress), std::move(onStatus));
    } catch (const std::exception &) {
        // Has to come before the members are touched. Nothing below suspends again, so one check
        // is enough.
        if (!self)
            co_return;
        _failed = true;
        _status = u"فشل التحديث، حاول مرة أخرى"_s;
        render();
        // Comes after render(), which has put the failure text into the label by then.
        Accessibility::showNotice(m_statusLabel);
    }
}

// Works from the fields alone, so it can be called at any time after construction, by a callback
// of the download as well as by a theme change.
void UpdateProgressDialog::render()
{
    const QColor accent = _failed ? GlobalColors::error : GlobalColors::primary;
    m_icon->setPixmap(Icons::material(_failed ? u"error_outline"_s : u"system_update"_s, accent, 48));
    m_statusLabel->setText(_status);
    m_statusLabel->setStyleSheet(u"color:%1;"_s.arg(GlobalColors::css(GlobalColors::textPrimary(this))));
    m_bar->value = _progress;
    m_bar->track = GlobalColors::border(this);
    m_bar->fill = accent;
    m_bar->sync();
    m_note->setVisible(!_failed);
    m_note->setStyleSheet(u"color:%1;"_s.arg(GlobalColors::css(GlobalColors::textSecondary(this))));
    m_close->setVisible(_failed);
    m_close->setStyleSheet(u"QPushButton{background:transparent;border:none;color:%1;padding:6px 16px;}"
                           "QPushButton:hover{background:%2;border-radius:10px;}"_s.arg(
                               GlobalColors::css(GlobalColors::error),
                               GlobalColors::css(GlobalColors::withOpacity(GlobalColors::error, 0.1))));
}
