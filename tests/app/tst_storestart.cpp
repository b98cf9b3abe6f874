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
#include <QFile>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/mount.h>

namespace {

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

    // Another program holds the file's lock for longer than a wait: one question after one
    // wait, no window, and the rows of the last session stay.
    void lockedFileAsksAfterOneWait() {
        {
            db::Database made;
            app::StoreStart first(made, m_dialogs, 50);
            QVERIFY(first.open(m_dir.path()));
            QVERIFY(made.exec("INSERT INTO Koordinaten (Nr, X) VALUES (1, 100), (2, 50)"));
        }
        db::Database other;
        QVERIFY(other.open(file()));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        m_dialogs.answers.enqueue(false); // "Beenden"

        db::Database database;
        app::StoreStart start(database, m_dialogs, 50);
        QVERIFY(!start.open(m_dir.path()));
        QCOMPARE(m_dialogs.calls.size(), 1);
        QVERIFY2(m_dialogs.calls.first().text.contains("gesperrt"),
                 qPrintable(m_dialogs.calls.first().text));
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
