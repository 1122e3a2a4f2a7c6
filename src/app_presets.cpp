/*
 * Prepares the main window and then loads the data the pages start with. init works on the window,
 * cursor, preferences and fonts, in that order. initData counts its fetches in a shared Tally,
 * hands each to a track coroutine and sleeps until the last one signals; only then is the first
 * failure rethrown. A failed preload therefore skips the last two steps, the version and the
 * configuration, which run in that order because the request carries the version.
 */
#include "src/app_presets.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "blocs/employee_bloc/employees_cubit.h"
#include "blocs/products_bloc/products_cubit.h"
#include "blocs/provider.h"
#include "blocs/reports_bloc/reports_cubit.h"
#include "blocs/time_limit.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "blocs/treasury_bloc/treasury_cubit.h"
#include "components/general/icons.h"
#include "services/apis/currency_api.h"
#include "src/app_globals.h"
#include "src/app_shared.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

QPointer<QWidget> AppPresets::instance;
// AppRoot reads this once, in its constructor, so a root built while it is unset sets no cursor of
// its own.
std::optional<QCursor> AppPresets::myCursor;
QLocale AppPresets::dateLocale(QLocale::Arabic, QLocale::Egypt);

void AppPresets::centre(QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame counts any title bar, and so does move(). A 1280 x 760 frame in an area of 1920 x
    // 1040 at (0, 0) lands at (320, 140).
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void AppPresets::loadFonts()
{
    const int id = QFontDatabase::addApplicationFont(u":/fonts/Cairo_700Bold.ttf"_s);
    if (id >= 0) {
        QFont font(u"Cairo"_s);
        font.setPixelSize(13);
        QApplication::setFont(font);
    }
    Icons::family();
}

QCoro::Task<> AppPresets::init(QWidget *window)
{
    instance = window;
    // Set before centring, so that the frame measured there is the final one.
    window->setWindowFlag(Qt::FramelessWindowHint);
    centre(window);
    QPixmap cursorImage(u":/images/cursor.png"_s);
    myCursor = cursorImage.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(cursorImage, 2, 2);
    co_await AppShared::init();
    loadFonts();
}

namespace {

// One preload operation, run on by itself; the shared record keeps what it ended with.
struct Tally
{
    int pending = 0;
    std::exception_ptr firstError;
    TaskDoneNotifier allDone;
};

QCoro::Task<> track(QCoro::Task<> op, std::shared_ptr<Tally> tally)
{
    try {
        co_await std::move(op);
    } catch (...) {
        // A failure still reaches the countdown below, so it cannot leave the waiter asleep.
        if (!tally->firstError)
            tally->firstError = std::current_exception();
    }
    if (--tally->pending == 0)
        emit tally->allDone.done();
}

QCoro::Task<> currencyDownload()
{
    const ServiceResult r = co_await CurrencyApi().fetchCurrenciesExchange();
    // A failure reported in the result does not fail the preload; an exception still would.
    static_cast<void>(r);
}

} // namespace

QCoro::Task<bool> AppPresets::initData(QWidget *context)
{
    auto tally = std::make_shared<Tally>();
    std::vector<QCoro::Task<>> ops;
    // Each fetch starts right after its look-up; none is awaited before all have started.
    auto start = [&](QCoro::Task<> op) {
        ++tally->pending;
        ops.push_back(std::move(op));
    };
    start(lookup<ProductsCubit>(context)->fetchProducts());
    start(lookup<TransactionsCubit>(context)->fetchTransactions());
    start(lookup<ClientsCubit>(context)->fetchClient());
    start(lookup<TreasuryCubit>(context)->fetchTreasury());
    start(lookup<EmployeesCubit>(context)->fetchEmployees());
    start(lookup<ReportsCubit>(context)->fetchReports());
    start(currencyDownload());
    // All are counted before the first is tracked, so pending reaches zero only with the last
    // fetch.
    for (QCoro::Task<> &op : ops)
        track(std::move(op), tally);
    // When every fetch has already ended, done() has been emitted with nobody listening, and
    // waiting for it would never return.
    if (tally->pending > 0)
        co_await qCoro(&tally->allDone, &TaskDoneNotifier::done);
    if (tally->firstError)
        std::rethrow_exception(tally->firstError);
    co_await getAppVersion();
    co_await fetchConfigs();
    co_return true;
}

QCoro::Task<> AppPresets::getAppVersion()
{
    appVersion = QCoreApplication::applicationVersion();
    co_return;
}

QCoro::Task<> AppPresets::fetchConfigs()
{
    try {
        AppGlobals::configs = co_await ConfigApi().fetchConfigs();
    } catch (const std::exception &) { }
}
