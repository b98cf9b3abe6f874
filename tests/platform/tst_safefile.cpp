// Files written whole or not at all: full disks, read-only folders, failed fills and a kill.
#include "platform/SafeFile.h"
#include "support/SmallFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QByteArray kOlder = "die ältere Fassung\r\n";
const char* const kChildSwitch = "--write-and-wait";

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeOlder(const QString& path) {
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write(kOlder) == kOlder.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The child run: a megabyte goes through the routine onto the disk, then the child waits on
// its input for ever, holding the file beside open, until the test kills it.
int writeAndWait(const QString& path) {
    QString why;
    files::writeWhole(
        path,
        [](QIODevice& device) {
            const QByteArray block(1 << 20, 'n');
            if (device.write(block) != block.size()) return false;
            static_cast<QFileDevice&>(device).flush();
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write("mitten\n");
            out.flush();
            char c = 0;
            return ::read(STDIN_FILENO, &c, 1) > 0; // blocks until the parent kills us
        },
        why);
    return 0;
}

} // namespace

class TstSafeFile : public QObject {
    Q_OBJECT

  private slots:
    void replacesAnOlderFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tabelle.csv"));
        QVERIFY(writeOlder(path));
        QString why = QStringLiteral("vorher");
        QVERIFY(files::writeWhole(path, QByteArray("neu"), why));
        QCOMPARE(fileBytes(path), QByteArray("neu"));
        QVERIFY(why.isEmpty());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("tabelle.csv")});
    }

    // A write that cannot be made leaves the folder as it was (no file beside, an older file
    // byte for byte) and says why in German.
    void failedWriteLeavesTheOlderFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("reason");
        const QString full = QStringLiteral("Kein Platz mehr auf dem Datenträger.");
        // Small enough to sit in the write buffer until the file is closed.
        QTest::newRow("small file into a full disk") << "full" << 40 << full;
        QTest::newRow("large file into a full disk") << "full" << 256 * 1024 << full;
        QTest::newRow("read-only folder") << "readonly" << 40 << "Keine Schreibrechte im Ordner";
        QTest::newRow("missing folder") << "missing" << 40 << "gibt es nicht";
        QTest::newRow("name of a folder") << "folder" << 40 << "ist ein Ordner";
    }
    void failedWriteLeavesTheOlderFile() {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(QString, reason);
        support::SmallFileSystem disk;
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        QString path = disk.filePath(QStringLiteral("modell.3df"));
        const bool older = kind == QLatin1String("full") || kind == QLatin1String("readonly");
        if (older) QVERIFY(writeOlder(path));
        if (kind == QLatin1String("full")) QVERIFY(disk.fill());
        if (kind == QLatin1String("readonly")) QVERIFY(disk.makeReadOnly());
        if (kind == QLatin1String("missing"))
            path = disk.filePath(QStringLiteral("fehlt/modell.3df"));
        if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(path));
        const QStringList before = entries(disk.path());

        QString why;
        QVERIFY(!files::writeWhole(path, QByteArray(size, 'x'), why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(entries(disk.path()), before);
        if (older) QCOMPARE(fileBytes(path), kOlder);
    }

    // A fill that gives up is no failure of the disk: nothing is written and nothing said.
    void aFillThatGivesUpWritesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bild.bmp"));
        QVERIFY(writeOlder(path));
        QString why;
        const bool written = files::writeWhole(
            path, [](QIODevice& device) { return device.write("halb") < 0; }, why);
        QVERIFY(!written);
        QVERIFY(why.isEmpty());
        QCOMPARE(fileBytes(path), kOlder);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("bild.bmp")});
    }

    // Many files at once: none is under its name before the commit (an older one stays as it
    // was), all are after it, and nothing else is left in the folder.
    void manyFilesAppearAtTheCommit() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.csv"));
        QVERIFY(writeOlder(a));
        files::WholeFiles batch;
        QString why;
        for (const char* name : {"a.csv", "b.csv", "c.csv"})
            QVERIFY2(batch.add(dir.filePath(QLatin1String(name)), QByteArray("neu ") + name, why),
                     qPrintable(why));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.csv")});
        QCOMPARE(fileBytes(a), kOlder);

        const std::vector<files::WholeFiles::Outcome> done = batch.commit();
        QCOMPARE(done.size(), size_t(3));
        for (const files::WholeFiles::Outcome& outcome : done)
            QVERIFY2(outcome.why.isEmpty(), qPrintable(outcome.why));
        QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                                   QStringLiteral("c.csv")}));
        QCOMPARE(fileBytes(a), QByteArray("neu a.csv"));
        QCOMPARE(batch.pending(), size_t(0));
    }

    // A group large enough to be named by several threads: every file once, with its own
    // bytes, older files replaced, and nothing else left in the folder.
    void aLargeGroupGetsEveryName() {
        QTemporaryDir dir;
        constexpr int kFiles = 500;
        const auto name = [](int i) {
            return QStringLiteral("t%1.csv").arg(i, 3, 10, QLatin1Char('0'));
        };
        QStringList expected;
        for (int i = 0; i < kFiles; ++i) {
            expected << name(i);
            if (i % 2 == 0) QVERIFY(writeOlder(dir.filePath(name(i))));
        }
        files::WholeFiles batch;
        QString why;
        for (int i = 0; i < kFiles; ++i)
            QVERIFY2(batch.add(dir.filePath(name(i)), name(i).toUtf8(), why), qPrintable(why));
        const std::vector<files::WholeFiles::Outcome> done = batch.commit();
        QCOMPARE(done.size(), size_t(kFiles));
        for (int i = 0; i < kFiles; ++i) {
            QCOMPARE(done[size_t(i)].path, dir.filePath(name(i)));
            QVERIFY2(done[size_t(i)].why.isEmpty(), qPrintable(done[size_t(i)].why));
            QCOMPARE(fileBytes(dir.filePath(name(i))), name(i).toUtf8());
        }
        QCOMPARE(entries(dir.path()), expected);
    }

    // Files dropped before their commit leave nothing behind.
    void filesNotCommittedLeaveNothing() {
        QTemporaryDir dir;
        {
            files::WholeFiles batch;
            QString why;
            QVERIFY(batch.add(dir.filePath(QStringLiteral("x.csv")), QByteArray("x"), why));
        }
        QCOMPARE(entries(dir.path()), QStringList{});
    }

    // A file of the group that cannot be written says why, as a single write would.
    void aFileOfManyThatCannotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full"
                                   << "Kein Platz mehr auf dem Datenträger.";
        QTest::newRow("read-only folder") << "readonly"
                                          << "Keine Schreibrechte im Ordner";
    }
    void aFileOfManyThatCannotBeWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        support::SmallFileSystem disk;
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(QStringLiteral("t.csv"));
        QVERIFY(writeOlder(path));
        if (kind == QLatin1String("full")) QVERIFY(disk.fill());
        if (kind == QLatin1String("readonly")) QVERIFY(disk.makeReadOnly());
        const QStringList before = entries(disk.path());
        files::WholeFiles batch;
        QString why;
        QVERIFY(!batch.add(path, QByteArray(40, 'x'), why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(batch.commit().empty());
        QCOMPARE(entries(disk.path()), before);
        QCOMPARE(fileBytes(path), kOlder);
    }

    // A process killed in the middle of the write leaves the older file under the real name.
    void aKillInTheMiddleLeavesTheOlderFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("blatt.pdf"));
        QVERIFY(writeOlder(path));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChildSwitch), path});
        QVERIFY(child.waitForStarted());
        // The child is in the middle once its megabyte is on the disk beside the real name
        // (a file without a name, on this system) and it says so.
        const auto cleanUp = qScopeGuard([&] {
            child.kill();
            child.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(child.readLine(), QByteArray("mitten\n"));
        QCOMPARE(fileBytes(path), kOlder);
        child.kill(); // SIGKILL: nothing of the child's own runs after it
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(fileBytes(path), kOlder);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], kChildSwitch) == 0)
        return writeAndWait(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstSafeFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_safefile.moc"
