// Replays the kept fuzz inputs (the faults found, and the seeds) through the readers' entries:
// each must return normally.
#include "fuzz/entries/fuzz_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QStringList inputRoots {QString::fromUtf8(POS_FUZZ_REGRESSIONS), QString::fromUtf8(POS_FUZZ_SEEDS)};
}

// Works from the file system: one slot checks folder names against the entry table, then a
// data-driven slot turns each kept file into its own row, so a failure names the input that caused
// it.
class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FuzzEntries::quietLogs(); }

    // Every folder of kept inputs is named after an entry, so no case is skipped unseen.
    void foldersNameEntries()
    {
        for (const QString &root : inputRoots) {
            for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QVERIFY2(FuzzEntries::find(name.toStdString()),
                         qPrintable(u"%1/%2 names no fuzz entry"_s.arg(root, name)));
            }
        }
    }

    void keptInputsReplayWithoutFault_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        for (const QString &root : inputRoots) {
            for (const FuzzEntries::Entry &entry : FuzzEntries::all()) {
                const QString name = QString::fromLatin1(entry.name.data(), entry.name.size());
                // Without the Subdirectories flag only files directly in the entry's folder are
                // listed; an entry with no folder under this root adds no rows.
                QDirIterator files(root + u'/' + name, QDir::Files);
                while (files.hasNext()) {
                    const QString file = files.next();
                    // The tag is entry/file name without the root, so same-named files under both
                    // roots share a tag; the file column still holds each one's path.
                    QTest::newRow(qPrintable(name + u'/' + QFileInfo(file).fileName())) << name << file;
                }
            }
        }
    }

    void keptInputsReplayWithoutFault()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // Nothing is compared afterwards: returning is the pass condition. An empty file is
        // replayed too, as a non-null pointer with size 0.
        FuzzEntries::find(entry.toStdString())
            ->run(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size()));
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "fuzz_replay_test.moc"
