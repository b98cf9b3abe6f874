// The start before any window: a second program on the same file is refused with the other's
// name, a file that cannot be used is said once with the choice to end or begin with a new
// file beside it, and the file found keeps every byte.
#include "app/StoreStart.h"
#include "app/Windows.h"
#include "bend/ProgramLock.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallFileSystem.h"
#include "support/Sql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/mount.h>

namespace {

// The sqlite3 tool in a process of its own, holding a write transaction on a file until told
// to let go: the lock a backup or another station's program puts on it.
class LockingProcess {
  public:
    explicit LockingProcess(const QString& path) {
        m_tool.start(QStringLiteral("sqlite3"), {path});
        m_tool.write("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n");
    }
    ~LockingProcess() {
        release();
        m_tool.waitForFinished(5000);
    }
    // True once the tool holds the lock.
    bool holds() {
        while (!m_output.contains("gesperrt"))
            if (!m_tool.waitForReadyRead(5000))
                return false;
            else
                m_output += m_tool.readAllStandardOutput();
        return true;
    }
    void release() {
        if (m_tool.state() != QProcess::Running) return;
        m_tool.write("ROLLBACK;\n.quit\n");
        m_tool.closeWriteChannel();
    }

  private:
    QProcess m_tool;
    QByteArray m_output;
};

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TstStoreStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;

    QString file(const char* name = schema::kDatabaseFile) const {
        return QDir(m_dir.path()).filePath(QLatin1String(name));
    }
    QStringList filesInFolder() const {
        return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name);
    }
    // A database file with our table names but other columns: the program cannot store there.
    void makeForeignFile() {
        db::Database maker;
        QVERIFY(maker.open(file(), db::Database::OpenMode::CreateIfMissing));
        QVERIFY(maker.exec("CREATE TABLE Koordinaten (punkt REAL)"));
        QVERIFY(maker.exec("CREATE TABLE Rohrdaten (Auftrag TEXT, Absolut INTEGER)"));
        QVERIFY(maker.exec("CREATE TABLE Maschine (name TEXT)"));
        QVERIFY(maker.exec("INSERT INTO Koordinaten VALUES (42)"));
    }

    // A file as the last session left it: two rows in the working table.
    void makeLastSession() {
        db::Database made;
        app::StoreStart first(made, m_dialogs, 50);
        QVERIFY(first.open(m_dir.path()));
        QVERIFY(made.exec("INSERT INTO Koordinaten (Nr, X) VALUES (1, 100), (2, 50)"));
    }
    // The windows open on `database` and what the user types is stored there.
    void expectWindowsStoreOnTheFile(db::Database& database) {
        {
            app::Windows windows(&database, &m_dialogs);
            windows.start();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
            auto* newRow = windows.mainWindow().findChild<QPushButton*>("neu");
            QVERIFY(newRow);
            QTest::mouseClick(newRow, Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(windows.mainWindow().storeStatus(), QString());
        }
        QCOMPARE(support::rowCount(database, "Koordinaten"), 1); // emptied at start, then one
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }
    void init() {
        QVERIFY(m_dir.isValid());
        for (const QString& name : filesInFolder())
            QVERIFY(QFile::remove(QDir(m_dir.path()).filePath(name)));
        m_dialogs = ScriptedDialogs();
    }

    void usableFileStartsWithoutAWordAndHoldsTheLock() {
        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(start.open(m_dir.path()));
        QVERIFY(m_dialogs.calls.isEmpty());
        QVERIFY(database.isOpen());
        QCOMPARE(database.path(), file());
        QCOMPARE(support::rowCount(database, "Rohrdaten"), 1);

        store::ProgramLock second(file());
        QCOMPARE(second.take(), store::ProgramLock::Result::HeldByOther);
    }

    // "Beenden": nothing opens, nothing is made, the file stays as it was.
    void unusableFileAsksOnceAndEnds() {
        makeForeignFile();
        const QByteArray before = contentOf(file());
        m_dialogs.answers.enqueue(false); // "Beenden"
        {
            db::Database database;
            app::StoreStart start(database, m_dialogs, 50);
            QVERIFY(!start.open(m_dir.path()));
            QVERIFY(!database.isOpen());
        }
        QCOMPARE(m_dialogs.calls.size(), 1);
        const ScriptedDialogs::Call& question = m_dialogs.calls.first();
        QCOMPARE(question.kind, ScriptedDialogs::Kind::Ask);
        QCOMPARE(question.buttonTexts, (QStringList{"Mit neuer Datei beginnen", "Beenden"}));
        QCOMPARE(question.defaultAnswer, widgets::DefaultAnswer::No);
        for (const char* part : {"Torvelin.mdb", "Koordinaten", "Nr", "Torvelin-neu.mdb"})
            QVERIFY2(question.text.contains(QLatin1String(part)), qPrintable(question.text));
        QVERIFY(question.text.contains(QString::fromUtf8("bleibt unverändert")));
        QVERIFY(question.text.contains("Sicherung ersetzen")); // the advice for such a file
        QCOMPARE(contentOf(file()), before);
        QCOMPARE(filesInFolder(), QStringList{"Torvelin.mdb"}); // no lock left behind either
    }

    // "Mit neuer Datei beginnen": the windows work on a new file beside the old one, and what
    // the user types is stored there; the old file is not touched.
    void unusableFileLetsTheUserBeginWithANewFile() {
        makeForeignFile();
        QVERIFY(QFile(file("Torvelin-neu.mdb")).open(QIODevice::WriteOnly)); // taken already
        const QByteArray before = contentOf(file());
        m_dialogs.answers.enqueue(true); // "Mit neuer Datei beginnen"

        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(start.open(m_dir.path()));
        QCOMPARE(m_dialogs.calls.size(), 1);
        QVERIFY(m_dialogs.calls.first().text.contains("Torvelin-neu-2.mdb"));
        QCOMPARE(database.path(), file("Torvelin-neu-2.mdb"));
        QVERIFY(QFileInfo(file("Torvelin-neu.mdb")).size() == 0); // never overwritten

        {
            app::Windows windows(&database, &m_dialogs);
            windows.start();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
            auto* newRow = windows.mainWindow().findChild<QPushButton*>("neu");
            QVERIFY(newRow);
            QTest::mouseClick(newRow, Qt::LeftButton);
            QTest::mouseClick(newRow, Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(windows.mainWindow().storeStatus(), QString());
        }
        QCOMPARE(support::rowCount(database, "Koordinaten"), 2);
        QCOMPARE(contentOf(file()), before);
        store::ProgramLock onNew(file("Torvelin-neu-2.mdb"));
        QCOMPARE(onNew.take(), store::ProgramLock::Result::HeldByOther);
        QCOMPARE(m_dialogs.unexpected(), 0);
    }

    // A folder that takes no file at all: the new file cannot be made either, which is said
    // once more before the program ends.
    void newFileThatCannotBeMadeEnds() {
        support::SmallFileSystem place(64);
        if (!place.mounted()) QSKIP(qPrintable(place.why()));
        QVERIFY(::mount(nullptr, QFile::encodeName(place.path()).constData(), nullptr,
                        MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        m_dialogs.answers.enqueue(true); // "Mit neuer Datei beginnen"
        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(!start.open(place.path()));
        QVERIFY(!database.isOpen());
        QCOMPARE(m_dialogs.asked().size(), 1);
        QVERIFY2(m_dialogs.asked().first().contains("nicht angelegt"),
                 qPrintable(m_dialogs.asked().first()));
        QCOMPARE(m_dialogs.told().size(), 1);
        QVERIFY2(m_dialogs.told().first().contains("Torvelin-neu.mdb"),
                 qPrintable(m_dialogs.told().first()));
        QVERIFY(QDir(place.path()).entryList(QDir::Files).isEmpty());
    }

    // Another program holds the file locked for longer than a wait: one question after one
    // wait, "Erneut versuchen" first, no advice to restore the file; "Erneut versuchen"
    // while the lock still holds keeps the question up, "Beenden" then ends, and the rows of
    // the last session stay.
    void lockedFileAsksAndARetryWhileLockedKeepsTheQuestion() {
        makeLastSession();
        db::Database other;
        QVERIFY(other.open(file()));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        m_dialogs.choices << 0 << 2; // "Erneut versuchen", then "Beenden"

        {
            db::Database database;
            app::StoreStart start(database, m_dialogs, 50);
            QVERIFY(!start.open(m_dir.path()));
            QVERIFY(!database.isOpen());
        }
        QCOMPARE(m_dialogs.calls.size(), 1);
        const ScriptedDialogs::Call& question = m_dialogs.calls.first();
        QCOMPARE(question.buttonTexts,
                 (QStringList{"Erneut versuchen", "Mit neuer Datei beginnen", "Beenden"}));
        QCOMPARE(question.given, (QList<int>{0, 2})); // the retry did not close it
        QVERIFY(!question.settledByItself);
        QVERIFY2(question.text.contains("gesperrt") && question.text.contains("von selbst") &&
                     question.text.contains("Torvelin-neu.mdb"),
                 qPrintable(question.text));
        QVERIFY2(!question.text.contains("Sicherung ersetzen"), qPrintable(question.text));
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(support::rowCount(other, "Koordinaten"), 2);
        QCOMPARE(filesInFolder(), QStringList{"Torvelin.mdb"});
    }

    // The sqlite3 tool in another process holds a write transaction and lets go 2 s after the
    // question came up: the question closes by itself and the windows work on the file.
    void lockReleasedWhileTheQuestionIsUpGoesOnByItself() {
        if (QStandardPaths::findExecutable("sqlite3").isEmpty()) QSKIP("no sqlite3 tool");
        makeLastSession();
        LockingProcess tool(file());
        QVERIFY(tool.holds());
        QElapsedTimer up;
        m_dialogs.whileOpen = [&](const ScriptedDialogs::Call&) {
            up.start();
            QTimer::singleShot(2000, [&] { tool.release(); });
        };

        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(start.open(m_dir.path()));
        QVERIFY(up.elapsed() >= 2000); // not before the lock went
        QCOMPARE(m_dialogs.calls.size(), 1);
        QVERIFY(m_dialogs.calls.first().settledByItself);
        QVERIFY(m_dialogs.calls.first().given.isEmpty());
        QCOMPARE(database.path(), file());
        expectWindowsStoreOnTheFile(database);
        QCOMPARE(m_dialogs.unexpected(), 0);
    }

    // "Erneut versuchen" once the lock has gone goes on at once, without waiting for the
    // next look in the background.
    void retryAfterTheLockWentGoesOnAtOnce() {
        makeLastSession();
        db::Database other;
        QVERIFY(other.open(file()));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        m_dialogs.whileOpen = [&](const ScriptedDialogs::Call&) {
            QVERIFY(other.exec("ROLLBACK"));
            m_dialogs.choices << 0; // "Erneut versuchen"
        };

        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(start.open(m_dir.path()));
        QCOMPARE(m_dialogs.calls.size(), 1);
        QCOMPARE(m_dialogs.calls.first().given, QList<int>{0});
        QVERIFY(!m_dialogs.calls.first().settledByItself);
        expectWindowsStoreOnTheFile(database);
    }

    // "Mit neuer Datei beginnen" over a locked file: the windows work on a new file beside it.
    void lockedFileLetsTheUserBeginWithANewFile() {
        makeLastSession();
        db::Database other;
        QVERIFY(other.open(file()));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        m_dialogs.choices << 1;

        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(start.open(m_dir.path()));
        QCOMPARE(database.path(), file("Torvelin-neu.mdb"));
        QCOMPARE(m_dialogs.calls.size(), 1);
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(support::rowCount(other, "Koordinaten"), 2);
    }

    // A second program on the same file is refused before it reads a byte, and told who
    // works on it.
    void secondProgramIsRefusedWithTheOthersName() {
        db::Database firstDatabase;
        app::StoreStart first(firstDatabase, m_dialogs, 50);
        QVERIFY(first.open(m_dir.path()));
        QVERIFY(firstDatabase.exec("INSERT INTO Koordinaten (Nr, X) VALUES (1, 100)"));

        db::Database database;
        app::StoreStart second(database, m_dialogs, 50);
        QVERIFY(!second.open(m_dir.path()));
        QVERIFY(!database.isOpen());
        QCOMPARE(m_dialogs.told().size(), 1);
        QCOMPARE(m_dialogs.calls.size(), 1);
        const QString text = m_dialogs.told().first();
        QVERIFY2(text.contains(QSysInfo::machineHostName()), qPrintable(text));
        QVERIFY2(text.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(text));
        QVERIFY(text.contains("Torvelin.mdb.lock"));
        QCOMPARE(m_dialogs.calls.first().icon, widgets::MessageIcon::Warning);
        QCOMPARE(support::rowCount(firstDatabase, "Koordinaten"), 1);
    }
};

QTEST_MAIN(TstStoreStart)
#include "tst_storestart.moc"
