// Times the import's file picker (Qt's own dialog, not the platform's, as the import opens it) on a
// folder of workbooks with accessibility active and a screen reader listening, as one turns it on:
// from the dialog made until its tree lists every file, the longest the event loop stood still until
// a second after (a timer ticking every 2 ms) and the process's CPU time over that, with the layer's
// interfaces beside Qt's own on the same dialog, and with no reader for scale. Each session is a process of
// its own, the kinds in turns; prints min / median / max and the ratio of the layer's to Qt's own, session by
// session (run by hand, not by ctest):
//   pos_file_picker_bench [--rounds N] [--bus] [files ...]   (default 4000 12000 20000, 5 rounds)
//   pos_file_picker_bench --one off|qt|ours FOLDER FILES [--bus]   (one session; prints its figures)
// The reader is one in the process, answering each event as the bridge would; with --bus (inside
// tests/accessibility/bus_session.sh) it is the bus's own bridge on xcb, the events a screen reader
// listens to registered with the registry by this program, as a reader registers them.
#include "bench/bench_figures.h"
#include "components/general/accessibility.h"
#include "tests/support/screen_reader.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QAccessible::UpdateHandler layerHandler = nullptr;
int eventsAnswered = 0;

// What the bus's bridge and a screen reader ask of each event as Qt sends it: the interface it
// names and its place in its parent, its name, role, state and children; for a reorder, every child
// (the bridge sends a children-changed signal for each).
void answer(QAccessibleEvent *event)
{
    // The layer's handler first, as the bridge receives the events after it.
    if (layerHandler)
        layerHandler(event);
    ++eventsAnswered;
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return;
    (void)QAccessible::uniqueId(iface);
    (void)iface->text(QAccessible::Name);
    (void)iface->role();
    (void)iface->state();
    const int children = iface->childCount();
    if (QAccessibleInterface *parent = iface->parent())
        (void)parent->indexOfChild(iface);
    if (event->type() == QAccessible::ObjectReorder)
        for (int i = 0; i < children; ++i)
            if (QAccessibleInterface *child = iface->child(i); child && child->isValid())
                (void)QAccessible::uniqueId(child);
    if (QAccessibleTableInterface *table = iface->tableInterface())
        (void)table->selectedCellCount();
}

// One session: prints the milliseconds until the files were listed, the longest stall and the
// events answered; fails when the files are not listed within two minutes.
int session(const QString &kind, const QString &folder, int files, bool bus)
{
    if (kind == u"ours"_s)
        Accessibility::install();
    if (kind != u"off"_s && !bus) {
        ScreenReader::activate();
        layerHandler = QAccessible::installUpdateHandler(answer);
    }
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    double listedMs = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    const double cpu = BenchFigures::cpuMs();
    clock.start();
    QFileDialog picker(&window, u"اختيار ملف"_s, folder, u"Excel (*.xlsx)"_s);
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile);
    auto *tree = picker.findChild<QTreeView *>(u"treeView"_s);
    if (!tree)
        return 2;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (listedMs < 0 && tree->model()->rowCount(tree->rootIndex()) >= files)
            listedMs = double(now) / 1e6;
    });
    tick.start();
    picker.show();
    // Past the listing a second, for what the model and the reader do after its last rows (its sort).
    while (clock.elapsed() < 120000 && (listedMs < 0 || clock.elapsed() < listedMs + 1000))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (listedMs < 0)
        return 1;
    std::printf("%.1f %.1f %d %.1f\n", listedMs, double(longest) / 1e6, eventsAnswered,
                BenchFigures::cpuMs() - cpu);
    return 0;
}

struct Figures
{
    std::vector<double> listed, stall, events, cpu;
};

// Registers with the registry of the session's accessibility bus the events a screen reader listens
// to, as one does when it starts: the bridge of each application sends them from then on, while
// the connection lasts. Empty on success.
QString registerAsReader(std::optional<QDBusConnection> &a11y)
{
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return u"no accessibility bus on the session"_s;
    a11y = QDBusConnection::connectToBus(address.arguments().first().toString(), u"a11y"_s);
    if (!a11y->isConnected())
        return u"the accessibility bus does not answer"_s;
    for (const QString &event :
         {u"object:children-changed"_s, u"object:state-changed"_s, u"object:property-change"_s,
          u"object:selection-changed"_s, u"object:text-changed"_s, u"object:text-caret-moved"_s, u"focus:"_s,
          u"window:"_s}) {
        QDBusMessage m
            = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/registry"_s,
                                             u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s);
        m.setArguments({event});
        if (const QDBusMessage reply = a11y->call(m); reply.type() != QDBusMessage::ReplyMessage)
            return u"the registry refuses %1: %2"_s.arg(event, reply.errorMessage());
    }
    return {};
}

QString folderOf(QTemporaryDir &dir, int files)
{
    const QString path = dir.filePath(QString::number(files));
    QDir().mkpath(path);
    for (int i = 0; i < files; ++i) {
        QFile file(path + u"/منتجات %1.xlsx"_s.arg(i + 1));
        if (!file.open(QIODevice::WriteOnly))
            return {};
    }
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const bool bus
        = std::any_of(argv + 1, argv + argc, [](const char *a) { return std::strcmp(a, "--bus") == 0; });
    if (bus) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    int rounds = 5;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--one") == 0 && i + 3 < argc)
            return session(QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]),
                           std::atoi(argv[i + 3]), bus);
        if (std::strcmp(argv[i], "--bus") == 0)
            continue;
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            sizes.append(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.isEmpty())
        sizes = {4000, 12000, 20000};

    std::optional<QDBusConnection> a11y;
    if (bus)
        if (const QString error = registerAsReader(a11y); !error.isEmpty()) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
    QTemporaryDir dir;
    const QStringList kinds {u"off"_s, u"qt"_s, u"ours"_s};
    std::map<int, double> oursPerThousand;
    std::printf("the import's file picker listing a folder of workbooks, from the dialog made until its "
                "tree lists every file, and the longest stall of the event loop meanwhile; %d sessions "
                "of each kind, each a process of its own, min / median / max; the reader %s\n",
                rounds, bus ? "the bus's bridge, the events registered" : "in the process, as the bridge");
    for (const int files : sizes) {
        const QString folder = folderOf(dir, files);
        if (folder.isEmpty()) {
            std::printf("could not make the folder of %d files\n", files);
            return 1;
        }
        std::map<QString, Figures> figures;
        for (int round = 0; round < rounds; ++round) {
            // The kinds in turns, the order changed each round.
            for (int k = 0; k < kinds.size(); ++k) {
                const QString &kind = kinds.at((k + round) % kinds.size());
                QProcess run;
                QStringList args {u"--one"_s, kind, folder, QString::number(files)};
                if (bus)
                    args << u"--bus"_s;
                run.start(QString::fromLocal8Bit(argv[0]), args);
                if (!run.waitForFinished(180000) || run.exitCode() != 0) {
                    std::printf("  a session (%s) failed: %s\n", qPrintable(kind),
                                run.readAllStandardError().constData());
                    continue;
                }
                const QList<QByteArray> out = run.readAllStandardOutput().trimmed().split(' ');
                if (out.size() < 4)
                    continue;
                figures[kind].listed.push_back(out.at(0).toDouble());
                figures[kind].stall.push_back(out.at(1).toDouble());
                figures[kind].events.push_back(out.at(2).toDouble());
                figures[kind].cpu.push_back(out.at(3).toDouble());
            }
        }
        std::printf("\n%d workbooks\n", files);
        for (const auto &[kind, what] :
             {std::pair {u"off"_s, "no reader:"}, std::pair {u"qt"_s, "reader, Qt's own interfaces:"},
              std::pair {u"ours"_s, "reader, the layer's interfaces:"}}) {
            const Figures &f = figures[kind];
            std::printf("  %-34s listed %s ms, longest stall %s ms, cpu %s ms", what,
                        BenchFigures::spread(f.listed).text().constData(),
                        BenchFigures::spread(f.stall).text().constData(),
                        BenchFigures::spread(f.cpu).text().constData());
            // The bus's bridge answers the events in the session; the reader in it counts them.
            if (!bus && kind != u"off"_s)
                std::printf(", %.0f events answered", BenchFigures::spread(f.events).median);
            std::printf("\n");
        }
        const Figures &ours = figures[u"ours"_s];
        const Figures &qt = figures[u"qt"_s];
        std::printf("  %-34s listed %s, longest stall %s (bound 2.00), cpu %s\n",
                    "ratio to Qt's own, run by run:", BenchFigures::ratio(ours.listed, qt.listed).constData(),
                    BenchFigures::ratio(ours.stall, qt.stall).constData(),
                    BenchFigures::ratio(ours.cpu, qt.cpu).constData());
        oursPerThousand[files] = BenchFigures::spread(ours.listed).median * 1000.0 / files;
    }
    std::printf("\nthe layer's median time to list, per 1000 files:");
    for (const auto &[files, ms] : oursPerThousand)
        std::printf("  %d files %.1f ms", files, ms);
    std::printf("\n");
    return 0;
}
