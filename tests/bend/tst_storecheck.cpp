// The look at the database file before a start: files that cannot be worked on are named with
// a German reason and kept byte for byte; files the program may make or fill are made ready.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/StoreCheck.h"
#include "support/SmallFileSystem.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using store::Verdict;
using Kind = Verdict::Kind;

Q_DECLARE_METATYPE(Verdict::Kind)

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TstStoreCheck : public QObject {
    Q_OBJECT

    support::TempDatabase m_real; // a file as the program makes and fills it
    QTemporaryDir m_dir;

    QString target() const { return m_dir.filePath(QLatin1String(schema::kDatabaseFile)); }

    // The real file with some rows, closed, as bytes.
    QByteArray realFile() {
        db::Transaction tx(m_real.get());
        for (int i = 1; i <= 200; ++i)
            if (!m_real->exec("INSERT INTO Koordinaten (Nr, X, notizen) VALUES (?, ?, ?)",
                              {i, i * 10.5, QString(60, QLatin1Char('n'))}))
                return {};
        if (!tx.commit()) return {};
        m_real->close();
        return contentOf(m_real.path());
    }
    // A database at target() made with these statements.
    bool makeWith(const QStringList& statements) {
        db::Database maker;
        if (!maker.open(target(), db::Database::OpenMode::CreateIfMissing)) return false;
        for (const QString& sql : statements)
            if (!maker.exec(sql)) return false;
        return true;
    }

  private slots:
    void init() {
        QVERIFY(m_real.make(100));
        QVERIFY(m_dir.isValid());
        QFile::remove(target());
    }
    void cleanup() { m_real.reset(); }

    void unusableFileIsNamedAndKept_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("reasonNames"); // what the reason must name
        QTest::newRow("random bytes")
            << "random" << Kind::NotADatabase << QStringList{"keine Datenbank"};
        QTest::newRow("zeros") << "zeros" << Kind::NotADatabase << QStringList{"keine Datenbank"};
        QTest::newRow("truncated copy of a real file")
            << "truncated" << Kind::Damaged << QStringList{QString::fromUtf8("beschädigt")};
        QTest::newRow("a page of rows damaged")
            << "overwritten" << Kind::Damaged << QStringList{QString::fromUtf8("beschädigt")};
        QTest::newRow("our table names with other columns")
            << "other columns" << Kind::ForeignTables
            << QStringList{"Koordinaten", "Nr", QString::fromUtf8("gehören nicht")};
        QTest::newRow("Koordinaten without mzb")
            << "minus mzb" << Kind::ForeignTables << QStringList{"Koordinaten", "mzb"};
        QTest::newRow("Maschine without p8z")
            << "minus p8z" << Kind::ForeignTables << QStringList{"Maschine", "p8z"};
        QTest::newRow("tables of another program")
            << "foreign" << Kind::ForeignTables << QStringList{"Koordinaten", "fehlt"};
    }
    void unusableFileIsNamedAndKept() {
        QFETCH(QString, fixture);
        QFETCH(Kind, kind);
        QFETCH(QStringList, reasonNames);

        const QByteArray real = realFile();
        QVERIFY(real.size() > 8192);
        if (fixture == "random") {
            QByteArray bytes(16384, '\0');
            QRandomGenerator random(7);
            for (char& b : bytes)
                b = char(random.bounded(256));
            QVERIFY(writeFile(target(), bytes));
        } else if (fixture == "zeros") {
            QVERIFY(writeFile(target(), QByteArray(16384, '\0')));
        } else if (fixture == "truncated") {
            QVERIFY(writeFile(target(), real.left(real.size() / 2)));
        } else if (fixture == "overwritten") {
            // The catalogue on the first page is whole; on the last page, one of rows (its
            // head says 13, a leaf), the pointers to the rows after its 8-byte head point
            // nowhere.
            const qsizetype last = real.size() - 4096;
            QCOMPARE(int(real.at(last)), 13);
            QByteArray damaged = real;
            damaged.replace(last + 8, 40, QByteArray(40, '\xff'));
            QVERIFY(writeFile(target(), damaged));
        } else if (fixture == "other columns") {
            QVERIFY(makeWith({"CREATE TABLE Koordinaten (punkt REAL, wert REAL)",
                              "CREATE TABLE Rohrdaten (Auftrag TEXT, Absolut INTEGER)",
                              "CREATE TABLE Maschine (name TEXT)",
                              "INSERT INTO Koordinaten VALUES (1, 2)"}));
        } else if (fixture == "minus mzb" || fixture == "minus p8z") {
            QVERIFY(writeFile(target(), real));
            const bool machine = fixture == "minus p8z";
            QVERIFY(makeWith({machine ? "ALTER TABLE Maschine DROP COLUMN p8z"
                                      : "ALTER TABLE Koordinaten DROP COLUMN mzb"}));
        } else if (fixture == "foreign") {
            QVERIFY(makeWith(
                {"CREATE TABLE kunden (name TEXT)", "INSERT INTO kunden VALUES ('Meier')"}));
        }
        const QByteArray before = contentOf(target());

        const Verdict looked = store::checkDatabaseFile(target(), 100);
        QCOMPARE(looked.kind, kind);
        for (const QString& name : reasonNames)
            QVERIFY2(looked.reason.contains(name), qPrintable(looked.reason));

        // Opening for work refuses the same way and neither fills nor repairs the file.
        db::Database database;
        const Verdict opened = store::openCheckedDatabase(database, target(), 100);
        QCOMPARE(opened.kind, kind);
        QCOMPARE(opened.reason, looked.reason);
        QVERIFY(!database.isOpen());
        QCOMPARE(contentOf(target()), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"Torvelin.mdb"});
    }

    // Files the program may make or fill, and one it works on as it is.
    void workableFileIsOpenedWithItsTables_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("rows"); // of Koordinaten once opened
        QTest::newRow("missing") << "missing" << 0;
        QTest::newRow("0 bytes") << "0 bytes" << 0;
        QTest::newRow("a database without any table") << "no table" << 0;
        QTest::newRow("the program's own file") << "real" << 200;
    }
    void workableFileIsOpenedWithItsTables() {
        QFETCH(QString, fixture);
        QFETCH(int, rows);
        const QByteArray real = realFile();
        if (fixture == "0 bytes") QVERIFY(writeFile(target(), {}));
        if (fixture == "no table") QVERIFY(makeWith({"CREATE TABLE x (a)", "DROP TABLE x"}));
        if (fixture == "real") QVERIFY(writeFile(target(), real));

        db::Database database;
        const Verdict verdict = store::openCheckedDatabase(database, target(), 100);
        QCOMPARE(verdict.kind, Kind::Usable);
        QVERIFY(verdict.reason.isEmpty());
        QVERIFY(database.isOpen());
        QCOMPARE(database.path(), target());
        QCOMPARE(support::rowCount(database, "Koordinaten"), rows);
        QCOMPARE(support::rowCount(database, "Rohrdaten"), 1);
        QCOMPARE(database.columns("Maschine").size(), 28);
        database.close();
        // The look itself wrote nothing into the program's own file.
        if (fixture == "real") QCOMPARE(contentOf(target()), real);
    }

    // A file of an earlier version, whose Rohrdaten lacks the direction options: the look
    // accepts it without changing a byte, and opening it for work adds both columns, every
    // row kept and the options of its entries not known (empty), without a word.
    void olderFileGetsTheLaterColumns() {
        QVERIFY(QFile::copy(QStringLiteral(TORVELIN_BEND_TEST_DATA "/old_store.mdb"), target()));
        QFile::setPermissions(target(), QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = contentOf(target());

        const Verdict looked = store::checkDatabaseFile(target(), 100);
        QCOMPARE(looked.kind, Kind::Usable);
        QCOMPARE(contentOf(target()), before);

        for (int start = 0; start < 2; ++start) { // the second start finds nothing to add
            db::Database database;
            const Verdict opened = store::openCheckedDatabase(database, target(), 100);
            QCOMPARE(opened.kind, Kind::Usable);
            QVERIFY(opened.reason.isEmpty());
            QCOMPARE(database.columns("Rohrdaten"),
                     (QStringList{"Auftrag", "Absolut", "Rechts", "GegenUhrzeigersinn",
                                  "Gespeichert", "Werkstoff"}));
            // The springback points' table, made empty; the material holds a text.
            // The machines' limits, not known for the machines of before.
            const QStringList machineColumns = database.columns("Maschine");
            QCOMPARE(machineColumns.mid(machineColumns.size() - 3),
                     (QStringList{"MinGerade", "MaxBiegewinkel", "MaxRohrlaenge"}));
            QCOMPARE(database.columns("Rueckfederung"),
                     (QStringList{"Maschine", "Werkstoff", "Soll", "Einstellen"}));
            // The measured parts' corrections, made empty; the job named by a text.
            QCOMPARE(database.columns("Messkorrektur"),
                     (QStringList{"Auftrag", "Nr", "Vorschub", "Rotation"}));
            QCOMPARE(support::rowTexts(database, "SELECT type FROM pragma_table_info("
                                                 "'Messkorrektur') ORDER BY cid"),
                     (QStringList{"TEXT", "REAL", "REAL", "REAL"}));
            QVERIFY(
                database.exec("UPDATE Rohrdaten SET Werkstoff = ?", {QStringLiteral("1.4301")}));
            QSqlQuery material(database.handle());
            QVERIFY(database.exec(material, "SELECT typeof(Werkstoff) FROM Rohrdaten LIMIT 1"));
            QVERIFY(material.next());
            QCOMPARE(material.value(0).toString(), QStringLiteral("text"));
            QCOMPARE(support::rowTexts(database, "SELECT Auftrag, Absolut, typeof(Rechts), "
                                                 "typeof(GegenUhrzeigersinn) FROM Rohrdaten "
                                                 "ORDER BY rowid"),
                     (QStringList{"|1|null|null", "Alt 1|0|null|null"}));
            QCOMPARE(support::rowCount(database, "Alt 1"), 3);
            QCOMPARE(store::checkDatabaseFile(target(), 100).kind, Kind::Usable);
        }
    }

    // Another program holding the file: a lock that keeps readers out, and one that only keeps
    // writers out. Either is waited for once and then named.
    void lockOfAnotherProgramIsNamed_data() {
        QTest::addColumn<QString>("lock");
        QTest::newRow("exclusive") << "BEGIN EXCLUSIVE";
        QTest::newRow("write lock") << "BEGIN IMMEDIATE";
    }
    void lockOfAnotherProgramIsNamed() {
        QFETCH(QString, lock);
        QVERIFY(writeFile(target(), realFile()));
        db::Database other;
        QVERIFY(other.open(target()));
        QVERIFY(other.exec(lock));
        const QByteArray before = contentOf(target());

        db::Database database;
        const Verdict verdict = store::openCheckedDatabase(database, target(), 50);
        QCOMPARE(verdict.kind, Kind::Locked);
        QVERIFY2(verdict.reason.contains("gesperrt"), qPrintable(verdict.reason));
        QVERIFY(!database.isOpen());
        QVERIFY(other.exec("ROLLBACK"));
        QCOMPARE(contentOf(target()), before);
        // Once the other program lets go, the same file is fine.
        QCOMPARE(store::checkDatabaseFile(target(), 50).kind, Kind::Usable);
    }

    // A file system that takes no writes: the program's file is read-only, a missing one cannot
    // be made.
    void readOnlyPlaceIsNamed() {
        support::SmallFileSystem place(256);
        if (!place.mounted()) QSKIP(qPrintable(place.why()));
        const QString path = place.filePath(QLatin1String(schema::kDatabaseFile));
        QVERIFY(writeFile(path, realFile()));
        const QByteArray mountPoint = QFile::encodeName(place.path());
        QVERIFY(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                        nullptr) == 0);
        db::Database database;
        const Verdict existing = store::openCheckedDatabase(database, path, 50);
        QCOMPARE(existing.kind, Kind::ReadOnly);
        QVERIFY(existing.reason.contains(QString::fromUtf8("schreibgeschützt")));
        QVERIFY(!database.isOpen());

        const QString missing = place.filePath("Torvelin-neu.mdb");
        const Verdict made = store::openCheckedDatabase(database, missing, 50);
        QCOMPARE(made.kind, Kind::CannotCreate);
        QVERIFY(made.reason.contains("fehlt"));
        QVERIFY(!QFile::exists(missing));
    }

    void newNameBesideTakesNoExistingFile() {
        const QDir dir(m_dir.path());
        QCOMPARE(store::freeNameBeside(m_dir.path()), dir.filePath("Torvelin-neu.mdb"));
        QVERIFY(writeFile(dir.filePath("Torvelin-neu.mdb"), "x"));
        QVERIFY(writeFile(dir.filePath("Torvelin-neu-2.mdb"), {}));
        QCOMPARE(store::freeNameBeside(m_dir.path()), dir.filePath("Torvelin-neu-3.mdb"));
    }
};

QTEST_MAIN(TstStoreCheck)
#include "tst_storecheck.moc"
