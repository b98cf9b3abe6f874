// Catalogue operations, the make-table copy and the job-name rules against a real database file.
#include "platform/Cursor.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/Jobs.h"

#include <QTest>
#include <memory>

using namespace workshop;

// Every test works on the shared m_db, which init() supplies with a job table, a view and an
// AUTOINCREMENT table, so that ordinary tables, views and SQLite's own tables all occur in the
// catalogue; cleanup() discards it. The database tests call one operation and then read
// sqlite_master or the rows back through strings(), so the effect in the file is checked along
// with the return value. Functions ending in _data feed rows to the test of the same name, and
// init() and cleanup() run around each row. The error-text and reserved-name tests use plain
// values only.
class TstCatalogue : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;

    QStringList strings(const QString& sql) const { return support::rowTexts(*m_db, sql); }

  private slots:
    void init() {
        QVERIFY(m_db.make());
        QVERIFY(m_db->exec("CREATE TABLE [Job 1] AS SELECT * FROM Koordinaten"));
        QVERIFY(m_db->exec("CREATE VIEW Ansicht AS SELECT Nr FROM Koordinaten"));
        // Makes the system table sqlite_sequence appear in the catalogue.
        QVERIFY(m_db->exec("CREATE TABLE Zaehler (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
        // The row makes SQLite record a counter in sqlite_sequence, so that table also has
        // content.
        QVERIFY(m_db->exec("INSERT INTO Zaehler DEFAULT VALUES"));
    }
    void cleanup() { m_db.reset(); }

    // Ansicht and sqlite_sequence are in the catalogue too; their absence from the expected list
    // shows that views and SQLite's own tables are left out. The comparison also fixes the order
    // of the names.
    void listKeepsOrdinaryTablesOnly() {
        const std::optional<QStringList> tables = list_tables(*m_db);
        QVERIFY(tables);
        QCOMPARE(*tables, (QStringList{"Job 1", "Koordinaten", "Maschine", "Messkorrektur",
                                       "Rohrdaten", "Rueckfederung", "Zaehler"}));

        // The connection is closed last, since the listing above needs it open.
        m_db->close();
        QVERIFY(!list_tables(*m_db)); // an unreadable catalogue is a failure, not an empty list
    }

    // The flag is the expected result of both table_exists() and drop_table(). Another letter case
    // still finds the table, while a trailing blank makes a different name.
    void existsAndDrop_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("exact") << "Job 1" << true;
        QTest::newRow("other letter case") << "job 1" << true;
        QTest::newRow("trailing blank") << "Job 1 " << false;
        QTest::newRow("missing") << "Job 2" << false;
        QTest::newRow("a view") << "Ansicht" << false;
        QTest::newRow("empty") << "" << false;
    }
    void existsAndDrop() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QCOMPARE(table_exists(name, *m_db), exists);
        const QStringList before = strings("SELECT name FROM sqlite_master ORDER BY name");
        QCOMPARE(drop_table(name, *m_db), exists);
        QStringList after = strings("SELECT name FROM sqlite_master ORDER BY name");
        // Both lists are sorted by name, so putting the dropped name back at its old index must
        // rebuild the first one. The literal is used instead of name because the row "job 1" drops
        // the table stored as "Job 1".
        if (exists) after.insert(before.indexOf("Job 1"), "Job 1");
        QCOMPARE(after, before); // exactly the one table went, or nothing
        QVERIFY(!table_exists(name, *m_db));
    }

    void copyKeepsEveryColumnUsable() {
        QVERIFY(m_db->exec("INSERT INTO Koordinaten (Nr, X, biegeradius, notizen) VALUES "
                           "(10, 1.5, 40, 'erste Zeile'), (9, 2.5, 40, NULL)"));
        // Only the target name is passed; the source is Koordinaten, as the comparisons below
        // show.
        QVERIFY(dbCopyTableExtern(*m_db, "Kopie"));

        // Same column names and types, so the copy sorts and stores like the working table.
        QCOMPARE(strings("SELECT name, type FROM pragma_table_info('Kopie')"),
                 strings("SELECT name, type FROM pragma_table_info('Koordinaten')"));
        // Ordering both by rowid pairs the rows without relying on the values in any column.
        QCOMPARE(strings("SELECT * FROM Kopie ORDER BY rowid"),
                 strings("SELECT * FROM Koordinaten ORDER BY rowid"));

        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("Kopie"));
        QVERIFY(view.sortBy("Nr"));
        QVERIFY(view.moveFirst());
        QCOMPARE(view.value("Nr").toDouble(), 9.0); // numeric order, not "10" < "9"
        QVERIFY(view.addNew());
        QVERIFY(view.setValue("Nr", 11.0));
        QVERIFY(view.setValue("blxyz", 12.25));
        QVERIFY(view.update());
        QCOMPARE(strings("SELECT Nr, blxyz FROM Kopie WHERE Nr = 11"), QStringList{"11|12.25"});
        // The new row went into the copy alone.
        QCOMPARE(strings("SELECT count(*) FROM Koordinaten"), QStringList{"2"});
    }

    // SQLite ignores ASCII letter case in names and keeps tables and views in one namespace, so
    // each of these is taken.
    void copyFailsOnATakenName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("same case") << "Job 1";
        QTest::newRow("other case") << "JOB 1";
        QTest::newRow("the working table") << "koordinaten";
        QTest::newRow("a view's name") << "Ansicht";
    }
    void copyFailsOnATakenName() {
        QFETCH(QString, name);
        // The sql column is read as well, so a table replaced by one with another definition under
        // the same name would also show.
        const QStringList before = strings("SELECT name, sql FROM sqlite_master ORDER BY name");
        QVERIFY(!dbCopyTableExtern(*m_db, name));
        // The error is read before strings() runs another statement on the same connection.
        QCOMPARE(m_db->lastError().number, 1); // SQLite's generic error
        QVERIFY2(m_db->lastError().text.contains("already exists"),
                 qPrintable(m_db->lastError().text));
        QCOMPARE(strings("SELECT name, sql FROM sqlite_master ORDER BY name"), before);
    }

    void copyErrorTextJoinsNumberAndText() {
        QCOMPARE(
            copyErrorText({1, "table x already exists"}),
            QStringLiteral("Fehler beim Kopieren der DB-Tabelle!\r\n1, table x already exists"));
        QCOMPARE(copyErrorText({-1, "Keine Verbindung"}),
                 QStringLiteral("Fehler beim Kopieren der DB-Tabelle!\r\n-1, Keine Verbindung"));
    }

    // The flags are independent: "maschine" is listed and can be saved, yet opening refuses it,
    // because listing and saving compare with the exact spelling while opening ignores letter
    // case.
    void reservedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("saveRefuses");
        QTest::addColumn<bool>("openRefuses"); // and delete
        QTest::newRow("Maschine") << "Maschine" << false << true << true;
        QTest::newRow("maschine") << "maschine" << true << false << true;
        QTest::newRow("Koordinaten") << "Koordinaten" << false << true << true;
        QTest::newRow("KOORDINATEN") << "KOORDINATEN" << true << false << true;
        QTest::newRow("Rohrdaten") << "Rohrdaten" << false << true << true;
        QTest::newRow("KESTRALUX") << "KESTRALUX" << false << true << true;
        QTest::newRow("kestralux") << "kestralux" << true << false << true;
        // Unlike the other exact spellings above, this one is not refused by saving, though it is
        // unlisted and cannot be opened.
        QTest::newRow("Notiz") << "Notiz" << false << false << true;
        QTest::newRow("notiz") << "notiz" << true << false << true;
        // The whole name counts, so a reserved word followed by more text is an ordinary job name.
        QTest::newRow("Maschine 2") << "Maschine 2" << true << false << false;
        QTest::newRow("opening bracket") << "a[b" << true << true << true;
        QTest::newRow("closing bracket") << "x]; DROP TABLE Maschine" << true << true << true;
        QTest::newRow("ordinary") << "Bogen 7" << true << false << false;
    }
    void reservedNames() {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QFETCH(bool, saveRefuses);
        QFETCH(bool, openRefuses);
        // The neighbours A and B show that filtering takes out just the one name and keeps the
        // order of the rest.
        QCOMPARE(jobNames({"A", name, "B"}),
                 listed ? QStringList({"A", name, "B"}) : QStringList({"A", "B"}));
        QCOMPARE(refusedBySave(name), saveRefuses);
        QCOMPARE(refusedByOpen(name), openRefuses);
    }
};

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
