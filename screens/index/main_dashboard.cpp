/*
 * Slides pages sideways under a title bar. PagedArea holds a fractional position, from which it
 * places pages, builds those it needs and drops the rest. MainDashboard passes a target from the
 * bar to changePage, and learns the page reached from pageChanged, which updates both its index
 * and the bar. Its first show also queues the notice about the sign-in token and the fetch of the
 * configuration.
 */
#include "screens/index/main_dashboard.h"

#include "components/general/message_bar.h"
#include "components/index/appbar.h"
#include "screens/index/page_factory.h"
#include "services/apis/config_api.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_secured.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// ---- PagedArea

PagedArea::PagedArea(std::function<QWidget *(int, QWidget *)> build, int count, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_count(count)
{
    setObjectName(u"pagedArea"_s);
    // Pages follow one another from left to right; each lays itself out right to left.
    setLayoutDirection(Qt::LeftToRight);
    m_anim.setEasingCurve(Curves::bezier(0.18, 1.0, 0.04, 1.0));
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        layoutPages(m_position);
        // Halves round up here: going from 0 to 1 the current page changes at 0.5, and going back
        // it changes just below 0.5.
        const int nearest = int(std::lround(m_position));
        if (nearest != m_current) {
            m_current = nearest;
            emit pageChanged(m_current);
        }
    });
    // Qt sends finished only when the animation reaches its end, so an interrupted move leaves its
    // pages in place for the next one.
    connect(&m_anim, &QVariantAnimation::finished, this, [this] { dropPagesOutOfView(m_position); });
    if (m_count > 0)
        ensurePage(0);
    layoutPages(0);
}

// Returns the page at index, building it on first use, or null out of range. An entry whose page
// was destroyed elsewhere reads as null and is built again.
QWidget *PagedArea::ensurePage(int index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    if (QWidget *page = m_pages.value(index))
        return page;
    QWidget *page = m_build(index, this);
    page->setObjectName(page->objectName().isEmpty() ? u"page%1"_s.arg(index) : page->objectName());
    m_pages.insert(index, page);
    // A child added to a parent that is already visible stays hidden until shown.
    page->show();
    return page;
}

// Builds the one or two pages the position touches and places all that exist. At position 1.25 and
// width 800, page 1 lies at -200 and page 2 at 600.
void PagedArea::layoutPages(double position)
{
    const int lo = int(std::floor(position)), hi = int(std::ceil(position));
    ensurePage(lo);
    ensurePage(hi);
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (!it.value())
            continue;
        const int x = int(std::lround((it.key() - position) * width()));
        it.value()->setGeometry(x, 0, width(), height());
    }
}

void PagedArea::dropPagesOutOfView(double position)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // The small tolerance drops a page exactly one width away even if rounding puts it a hair
        // closer.
        if (std::abs(it.key() - position) >= 1.0 - 1e-9) {
            if (it.value())
                it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
}

void PagedArea::animateToPage(int target, int durationMs)
{
    if (target < 0 || target >= m_count)
        return;
    // m_position keeps its value, so a new move starts where the old one was halted.
    m_anim.stop();
    // A jump passes over the pages between without building them.
    if (std::abs(target - m_position) > 1.0) {
        dropPagesOutOfView(target);
        // Only the last step is animated: from 0 to 4 the position becomes 3 and runs to 4.
        m_position = target > m_position ? target - 1 : target + 1;
        dropPagesOutOfView(m_position);
    }
    m_anim.setDuration(qMax(1, durationMs));
    m_anim.setStartValue(m_position);
    m_anim.setEndValue(double(target));
    m_anim.start();
}

void PagedArea::resizeEvent(QResizeEvent *)
{
    // Rounded corners; the pages are clipped to them.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 24, 24);
    // The mask is cut for one size, so each resize makes it anew.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    layoutPages(m_position);
}

void PagedArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1A, 0x1F, 0x3A));
}

// ---- MainDashboard

MainDashboard::MainDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"mainDashboard"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new MyAppBar(
        0, [this](int target) { changePage(target); }, this);
    column->addWidget(m_bar);

    const bool signedIn = AppGlobals::currentUser.has_value();
    const QList<AppScreen> screens
        = signedIn ? AppGlobals::currentUser->allowedScreens() : QList<AppScreen>();
    // A signed-out window has one page, the sign-in. A user with no allowed screens gives a count
    // of 0, and no page is built.
    const int count = signedIn ? int(screens.size()) : 1;
    // The list is captured by value, so an index keeps its meaning for pages built later.
    m_area = new PagedArea(
        [signedIn, screens](int index, QWidget *parent) -> QWidget * {
            return signedIn ? createPage(screens.at(index), parent) : createAuthPage(parent);
        },
        count, this);
    connect(m_area, &PagedArea::pageChanged, this, [this](int index) {
        _currentIndex = index;
        m_bar->setCurrentIndex(index);
    });
    auto *frame = new QVBoxLayout();
    frame->setContentsMargins(24, 24, 24, 24);
    frame->addWidget(m_area);
    column->addLayout(frame, 1);

    GlobalColors::watch(this, [this] {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, GlobalColors::bg(this));
        setPalette(p);
        update();
    });
}

void MainDashboard::changePage(int target)
{
    const int distance = std::abs(target - _currentIndex);
    m_area->animateToPage(target, distance <= 1 ? nearMs : jumpMs);
}

void MainDashboard::showEvent(QShowEvent *)
{
    if (m_checksScheduled)
        return;
    m_checksScheduled = true;
    // Waits for the event loop, so the show completes first; the timer is dropped if the dashboard
    // is destroyed.
    QTimer::singleShot(0, this, [this] {
        tellTokenNotRemembered();
        _runStartupChecks();
    });
}

void MainDashboard::tellTokenNotRemembered()
{
    // Said once, by the dashboard that a sign-in opens, when there is no secure store to keep it.
    if (!AppGlobals::currentUser || !AppSecured::isKeptInMemory())
        return;
    // After the sign-in's own message, which the window's bar may still show where this one goes.
    if (MessageBar *windowBar = MessageBar::inWindow(this); windowBar && !windowBar->queued().isEmpty()) {
        // Runs this method again when the bar finishes, which repeats the tests and may wait once
        // more.
        connect(windowBar, &MessageBar::finished, this, &MainDashboard::tellTokenNotRemembered,
                Qt::SingleShotConnection);
        return;
    }
    if (!m_messages)
        m_messages = new MessageBar(this, {.iconPx = 22, .radius = 12, .maxWidth = 620, .holdMs = 10000});
    m_messages->showMessage(AppSecured::notRememberedMessage(), false);
}

void MainDashboard::_runStartupChecks()
{
    // The pointer is a parameter, not a capture: the coroutine's frame keeps parameters, while
    // captures would go with the temporary lambda.
    [](QPointer<MainDashboard> self) -> QCoro::Task<> {
        std::optional<ConfigsModel> configs;
        try {
            configs = co_await ConfigApi().fetchConfigs();
        } catch (const std::exception &) {
            co_return;
        }
        // The dashboard may have been destroyed or hidden during the wait, so self is tested
        // before use.
        if (!configs || !self || !self->isVisible())
            co_return;
        AppGlobals::configs = configs;
        // Maintenance comes first: with both flags set, the update dialog stays closed.
        if (configs->isMaintenance)
            openMaintenanceDialog(self);
        else if (configs->updateNeeded)
            openUpdateDialog(self, *configs);
    }(QPointer<MainDashboard>(this));
}
