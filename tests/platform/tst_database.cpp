// The database layer against real SQLite files: cursor moves, sort, write-through, catalogue.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Cursor.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

// Exercises the database layer and the program's table setup on real SQLite files in one temporary
// folder. Each test gets a newly made program database, changes it through Database or Cursor, and
// then asks the file itself what was stored. Cursors work on rows they have read: changes wait in
// the current row until it is updated, left or reloaded, and other writers' rows appear after a
// reload. Further tests cover foreign files, locks held by another connection, transactions and
// refused statements. Tests that need a second file use other paths in the same folder.
class TstDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced for every test, while the folder stays the same through the whole run. Cursors are
    // locals of the tests, so they are gone before cleanup() destroys the database they point to.
    std::unique_ptr<db::Database> m_db;

    // What the file holds, read past the cursor.
    QVariant stored(const QString& sql) {
        // Uses the same connection as the tests, so it also sees changes of a transaction that is
        // still open.
        QSqlQuery q(m_db->handle());
        // A failed query or an empty result gives a text, not a null, so a check with isNull()
        // cannot pass merely because the row is missing.
        if (!q.exec(sql) || !q.next()) return QStringLiteral("<no row>");
        return q.value(0);
    }

    // X is ten times Nr, so Nr 1 gets X 10, which later checks rely on; a row without Nr gets X
    // -1.
    void insertNr(const QVariant& nr) {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, X) VALUES (?, ?)"),
                           {nr, nr.isNull() ? QVariant(-1.0) : QVariant(nr.toDouble() * 10)}));
    }

  private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<db::Database>();
        // The folder outlives the single test, so the previous test's file must go first or its
        // rows would still be there.
        QFile::remove(m_dir.filePath(QStringLiteral("Torvelin.mdb")));
        QVERIFY(store::openProgramDatabase(*m_db, m_dir.path()));
    }
    // Closes the file, so that the next init() can delete it even where open files cannot be
    // removed.
    void cleanup() { m_db.reset(); }

    void freshFolderGetsTheThreeTables() {
        QVector<db::TableInfo> tables;
        QVERIFY(m_db->listTables(tables));
        QStringList names;
        for (const auto& t : tables) {
            QCOMPARE(t.type, QStringLiteral("TABLE"));
            names << t.name;
        }
        // The whole list is compared, so a missing, additional or differently ordered table fails
        // the test.
        QCOMPARE(names, (QStringList{"Koordinaten", "Maschine", "Messkorrektur", "Rohrdaten",
                                     "Rueckfederung"}));
        QCOMPARE(m_db->columns("koordinaten").size(), 23);
        QCOMPARE(m_db->columns("Maschine").size(), 28);
        // The new Rohrdaten table already holds one row.
        QCOMPARE(stored("SELECT count(*) FROM Rohrdaten").toInt(), 1);
        QVERIFY(!store::createTables(*m_db)); // never a second time over existing tables
    }

    void existingFileIsNeverOverwritten() {
        const QString path = m_dir.filePath(QStringLiteral("other/Torvelin.mdb"));
        QDir().mkpath(m_dir.filePath("other"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database, but someone's file");
        f.close();
        db::Database garbage;
        // Opening reports success even for a file that is no database; whether it can be used has
        // to be asked with isValidDatabase().
        QVERIFY(store::openProgramDatabase(garbage, m_dir.filePath("other")));
        QVERIFY(!garbage.isValidDatabase());
        db::Cursor view(&garbage);
        // A cursor without a usable table behaves as an empty one: it stands at its end, counts 0
        // rows and refuses changes by returning false.
        QVERIFY(!view.setTable("koordinaten"));
        QVERIFY(view.isEof());
        QCOMPARE(view.count(), 0);
        QVERIFY(!view.addNew());
        QVERIFY(!view.setValue("Nr", 1));
        garbage.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database, but someone's file"));
    }

    // Another program holds the write lock for a moment: a statement waits for it rather
    // than failing at once, and without the wait it fails.
    void busyDatabaseIsWaitedFor() {
        // The same insert runs twice: with the default timeout it must outlast the 300 ms lock,
        // with a timeout of 0 it must fail.
        for (const int timeout : {db::kDefaultBusyTimeoutMs, 0}) {
            db::Database waiting;
            waiting.setBusyTimeout(timeout);
            QVERIFY(waiting.open(m_db->path()));
            std::atomic<bool> locked{false};
            // The holder opens its own connection inside the thread, because a Qt SQL connection
            // may be used only in the thread that created it. The path is copied for the same
            // thread.
            std::thread other([path = m_db->path(), &locked] {
                db::Database holder;
                // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the
                // first write.
                if (holder.open(path) && holder.exec("BEGIN IMMEDIATE")) {
                    locked = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    holder.exec("ROLLBACK");
                }
                locked = true; // never leave the test waiting
            });
            // Without this wait the insert could run before the lock is taken and succeed in both
            // passes.
            while (!locked)
                std::this_thread::yield();
            const bool stored = waiting.exec("INSERT INTO Koordinaten (Nr) VALUES (1)");
            // Must come before the comparison: QCOMPARE returns from the function on failure, and
            // destroying a thread that was not joined ends the program.
            other.join();
            QCOMPARE(stored, timeout > 0);
        }
    }

    // What a start finds in the program's folder: a file it may fill, or one that is not ours.
    void startFindsAFile_data() {
        // The bytes are written when the statements are empty; otherwise the bytes column is
        // ignored and the statements make the file.
        QTest::addColumn<QByteArray>("bytes"); // the file as it is found, or
        QTest::addColumn<QString>("sql");      // a database made with these statements
        QTest::addColumn<bool>("ours");
        QTest::newRow("0 bytes, from a first start cut short") << QByteArray() << QString() << true;
        // Creating and dropping a table leaves a real database file that is not 0 bytes long yet
        // has no tables.
        QTest::newRow("a database without any table")
            << QByteArray() << "CREATE TABLE x (a); DROP TABLE x" << true;
        QTest::newRow("a database with tables of another program")
            << QByteArray() << "CREATE TABLE kunden (name TEXT)" << false;
        // Begins like a genuine SQLite header but goes on with a space where that has a zero byte.
        // At 32 bytes times 300 it is 9600 bytes long, so it is not turned down just for being
        // short.
        QTest::newRow("not a database")
            << QByteArray("SQLite format 3 - or so it says\n").repeated(300) << QString() << false;
    }
    void startFindsAFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        QFETCH(bool, ours);
        // The row's name serves as folder name, which keeps the four files apart.
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("Torvelin.mdb");
        if (sql.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            db::Database maker;
            QVERIFY(maker.open(path, db::Database::OpenMode::CreateIfMissing));
            // Each statement is run by itself, split at "; ". The maker is closed at the end of
            // this block, before the content is read.
            for (const QString& statement : sql.split(QStringLiteral("; ")))
                QVERIFY(maker.exec(statement));
        }
        const auto content = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
        };
        // Must be read before the program opens the file, as it is the measure for the comparison
        // at the end.
        const QByteArray before = content();

        db::Database database;
        // Succeeds for foreign files too; the difference lies in whether the program's tables are
        // made.
        QVERIFY(store::openProgramDatabase(database, folder));
        const QStringList names = {"Koordinaten", "Rohrdaten", "Maschine"};
        for (const QString& name : names)
            QCOMPARE(database.tableExists(name), ours);
        // A file the program may fill must end up complete, with the first job row and all
        // columns, as in a fresh folder.
        if (ours) {
            db::Cursor jobs(&database);
            QVERIFY(jobs.setTable("Rohrdaten"));
            QCOMPARE(jobs.count(), 1);
            QCOMPARE(database.columns("Koordinaten").size(), 23);
        }
        // Closed first, so that the comparison also covers anything written while closing.
        database.close();
        if (!ours) QCOMPARE(content(), before); // byte for byte
    }

    void missingFileOpensNothing() {
        db::Database none;
        // Without CreateIfMissing an absent file is an error, and no empty file may be left
        // behind.
        QVERIFY(!none.open(m_dir.filePath("absent.mdb")));
        QVERIFY(!QFile::exists(m_dir.filePath("absent.mdb")));
        db::Cursor view(&none);
        QVERIFY(!view.setTable("koordinaten"));
        QVERIFY(view.isEof() && !view.hasCurrent());
        QVERIFY(!view.moveNext());
        QVERIFY(!view.deleteCurrent());
        QVERIFY(!view.sortBy("Nr"));
    }

    void sortsNumericallyWithEmptyValuesFirst() {
        // As text, 10 would sort before 9; the mix of a negative, a fraction and an empty value
        // shows that numbers are compared.
        for (const QVariant& nr : {QVariant(10.0), QVariant(9.0), QVariant(), QVariant(1.0),
                                   QVariant(2.5), QVariant(-1.0)})
            insertNr(nr);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        QVERIFY(view.sortBy("nr")); // column names in any letter case
        QVERIFY(view.moveFirst());
        QVariantList order;
        for (; !view.isEof(); view.moveNext())
            order << view.value("Nr");
        QCOMPARE(order, (QVariantList{QVariant(), -1.0, 1.0, 2.5, 9.0, 10.0}));
        // The sort lasts until the query is reloaded.
        QVERIFY(view.requery());
        // Back in the order of insertion, where 10 came first, and with the first row current
        // again.
        QCOMPARE(view.value("Nr"), QVariant(10.0));
    }

    void sortKeepsTheCurrentRow() {
        for (double nr : {3.0, 1.0, 2.0})
            insertNr(nr);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        QVERIFY(view.moveTo(1)); // Nr 1
        // The rows lie as 3, 1, 2. Sorting moves Nr 1 from position 1 to 0, and the cursor goes
        // with it.
        QVERIFY(view.sortBy("Nr"));
        QCOMPARE(view.value("Nr"), QVariant(1.0));
        QCOMPARE(view.position(), 0);
    }

    void changedFieldIsStoredWhenLeavingTheRow() {
        insertNr(1.0);
        insertNr(2.0);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        QVERIFY(view.setValue("XA", 123.25));
        QVERIFY(view.isDirty());
        // So far the change is held in the cursor's row; the file still has the empty value.
        QVERIFY(stored("SELECT XA FROM Koordinaten WHERE Nr = 1").isNull());
        // Stores the row with Nr 1 and makes Nr 2 current, which the following steps change.
        QVERIFY(view.moveNext());
        QCOMPARE(stored("SELECT XA FROM Koordinaten WHERE Nr = 1").toDouble(), 123.25);
        // update() stores without moving; an empty value stores as empty.
        QVERIFY(view.setValue("XA", QVariant()));
        QVERIFY(view.setValue("notizen", QStringLiteral("Rohr für Halle 2")));
        QVERIFY(view.update());
        QVERIFY(stored("SELECT XA FROM Koordinaten WHERE Nr = 2").isNull());
        QCOMPARE(stored("SELECT notizen FROM Koordinaten WHERE Nr = 2").toString(),
                 QStringLiteral("Rohr für Halle 2"));
        // A reload also stores first.
        QVERIFY(view.setValue("X", 7.5));
        // Row Nr 2 was inserted with X 20, so finding 7.5 shows that the reload wrote the pending
        // change before reading.
        QVERIFY(view.requery());
        QCOMPARE(stored("SELECT X FROM Koordinaten WHERE Nr = 2").toDouble(), 7.5);
        QVERIFY(!view.setValue("nosuchcolumn", 1));
    }

    void addAndDeleteMoveTheCurrentRow() {
        insertNr(1.0);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        QSignalSpy inserted(&view, &db::Cursor::rowInserted);
        // The row is written to the file at once, not when it is left: the count in the file is 2
        // before any value is set.
        QVERIFY(view.addNew());
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(view.count(), 2);
        QCOMPARE(view.position(), 1);
        QVERIFY(view.value("Nr").isNull()); // nothing numbers rows by itself
        QCOMPARE(stored("SELECT count(*) FROM Koordinaten").toInt(), 2);

        QVERIFY(view.setValue("Nr", 5.0));
        // Leaving the new row stores its Nr 5, so the file holds it before the first row is
        // deleted.
        QVERIFY(view.moveFirst());
        QVERIFY(view.deleteCurrent()); // Nr 1 goes; the next row becomes current
        QCOMPARE(view.value("Nr"), QVariant(5.0));
        // group_concat lists every row left, so this checks number and content at once. The column
        // holds reals, hence "5.0".
        QCOMPARE(stored("SELECT group_concat(Nr) FROM Koordinaten").toString(),
                 QStringLiteral("5.0"));
        QVERIFY(view.deleteCurrent()); // the last row: past the end, nothing current
        QVERIFY(view.isEof() && !view.hasCurrent());
        QCOMPARE(view.count(), 0);
        QVERIFY(!view.deleteCurrent());
        QCOMPARE(stored("SELECT count(*) FROM Koordinaten").toInt(), 0);
    }

    void movesAndEnds() {
        for (double nr : {1.0, 2.0, 3.0})
            insertNr(nr);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("KOORDINATEN"));
        QCOMPARE(view.position(), 0);
        QVERIFY(view.moveLast());
        QCOMPARE(view.position(), 2);
        // The step past the last row succeeds and reaches the end; the next one has nowhere to go
        // and returns false. The same holds before the first row.
        QVERIFY(view.moveNext());
        QVERIFY(view.isEof());
        QVERIFY(!view.moveNext());
        QVERIFY(view.moveFirst());
        QVERIFY(view.movePrevious());
        QVERIFY(view.isBof() && !view.hasCurrent());
        QVERIFY(!view.movePrevious());
        // Positions run from 0 to 2 here, so 3 is refused; a valid position can be reached even
        // from before the first row.
        QVERIFY(!view.moveTo(3));
        QVERIFY(view.moveTo(2));
        QCOMPARE(view.count(), 3);
    }

    void requeryShowsOtherWriters() {
        insertNr(1.0);
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        insertNr(2.0);
        // The second row went in past the cursor, which goes on showing the rows it read until it
        // is reloaded.
        QCOMPARE(view.count(), 1);
        QVERIFY(view.requery());
        QCOMPARE(view.count(), 2);
    }

    // A reload reads the rows through what it learnt of the table before; a table whose
    // columns changed since (here, there, or in another file of the same name) is read anew.
    void reloadFollowsChangedColumns() {
        db::Cursor view(m_db.get());
        QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE t (a, b)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO t VALUES (1, 2)")));
        QVERIFY(view.setTable(QStringLiteral("t")));
        QCOMPARE(view.columns(), (QStringList{"a", "b"}));
        // A reload with nothing changed comes first, so that the later ones start from what an
        // earlier reload has used.
        QVERIFY(view.requery());

        db::Database other; // another connection to the same file
        QVERIFY(other.open(m_db->path(), db::Database::OpenMode::ExistingOnly));
        QVERIFY(other.exec(QStringLiteral("ALTER TABLE t ADD COLUMN c DEFAULT 3")));
        // The column was added through another connection, so this one has to notice it by itself.
        // The old row reads as the default, 3.
        QVERIFY(view.requery());
        QCOMPARE(view.columns(), (QStringList{"a", "b", "c"}));
        QCOMPARE(view.value(QStringLiteral("c")).toInt(), 3);

        // A column named rowid: the view names the row id otherwise and still writes.
        QVERIFY(m_db->exec(QStringLiteral("DROP TABLE t")));
        // A column of this name hides SQLite's own rowid. The update must then find the row by
        // another name for the row id and not by the stored 7.
        QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE t (rowid, a)")));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO t VALUES (7, 8)")));
        QVERIFY(view.requery());
        QCOMPARE(view.columns(), (QStringList{"rowid", "a"}));
        QCOMPARE(view.value(QStringLiteral("rowid")).toInt(), 7);
        QVERIFY(view.setValue(QStringLiteral("a"), 9));
        QVERIFY(view.update());
        QCOMPARE(stored(QStringLiteral("SELECT a FROM t")).toInt(), 9);

        // The same connection on another file whose table of that name is made alike.
        const QString second = m_dir.filePath(QStringLiteral("second.mdb"));
        QFile::remove(second);
        {
            db::Database maker;
            QVERIFY(maker.open(second, db::Database::OpenMode::CreateIfMissing));
            QVERIFY(maker.exec(QStringLiteral("CREATE TABLE t (x, y, z)")));
            QVERIFY(maker.exec(QStringLiteral("INSERT INTO t VALUES (4, 5, 6)")));
        }
        QVERIFY(m_db->open(second, db::Database::OpenMode::ExistingOnly));
        // setTable() is not called again: the cursor looks up the same table name in whichever
        // file its database now has open.
        QVERIFY(view.requery());
        QCOMPARE(view.columns(), (QStringList{"x", "y", "z"}));
        QCOMPARE(view.value(QStringLiteral("z")).toInt(), 6);
    }

    void tableNamesEnterOnlyBracketed() {
        db::Cursor view(m_db.get());
        // A closing bracket would end the quoted name, and the rest would run as statements of its
        // own; such a name is refused.
        QVERIFY(!view.setTable("koordinaten]; DROP TABLE Rohrdaten; --"));
        QVERIFY(m_db->tableExists("Rohrdaten"));
        // An opening bracket is refused as well, here in the target name of a copy.
        QVERIFY(!m_db->copyTable("Koordinaten", "a[b"));
        QVERIFY(!m_db->dropTable("Rohrdaten]"));
        // Any other character is fine inside the brackets.
        QVERIFY(m_db->copyTable("Koordinaten", "Auftrag 17; 'Halle' \"B\""));
        QVERIFY(view.setTable("Auftrag 17; 'Halle' \"B\""));
        QVERIFY(m_db->dropTable("Auftrag 17; 'Halle' \"B\""));
    }

    void catalogue() {
        insertNr(4.0);
        QVERIFY(m_db->copyTable("Koordinaten", "Rohr-A"));
        QVERIFY(m_db->tableExists("Rohr-A"));
        QVERIFY(m_db->tableExists("rohr-a")); // names match in any letter case
        QVERIFY(!m_db->tableExists("Rohr-B"));
        QCOMPARE(stored("SELECT Nr FROM [Rohr-A]").toDouble(), 4.0);
        QCOMPARE(m_db->columns("Rohr-A"), m_db->columns("Koordinaten"));

        // The copy fails with the database's error when the name is taken, in any case.
        QVERIFY(!m_db->copyTable("Koordinaten", "ROHR-A"));
        QVERIFY(m_db->lastError().number != 0);
        QVERIFY2(m_db->lastError().text.contains("already exists"),
                 qPrintable(m_db->lastError().text));
        QVERIFY(!m_db->copyTable("Koordinaten", "Maschine"));

        QVERIFY(m_db->exec("CREATE VIEW Ansicht AS SELECT Nr FROM Koordinaten"));
        QVector<db::TableInfo> tables;
        QVERIFY(m_db->listTables(tables));
        QStringList plain;
        for (const auto& t : tables)
            if (t.type == QLatin1String("TABLE"))
                plain << t.name;
            else
                QCOMPARE(t.name, QStringLiteral("Ansicht"));
        // The copy is listed like the other tables; "Rohr-A" comes before "Rohrdaten" because the
        // hyphen sorts before letters.
        QCOMPARE(plain, (QStringList{"Koordinaten", "Maschine", "Messkorrektur", "Rohr-A",
                                     "Rohrdaten", "Rueckfederung"}));

        QVERIFY(m_db->dropTable("rohr-a"));
        QVERIFY(!m_db->tableExists("Rohr-A"));
        QVERIFY(!m_db->dropTable("Rohr-A")); // no longer there
    }

    void statementErrorsCarryNumberAndText() {
        QVERIFY(!m_db->exec("SELECT * FROM nirgends"));
        QVERIFY(m_db->lastError().number != 0);
        QVERIFY(m_db->lastError().text.contains("nirgends"));
        // The value is bound to the question mark. That this succeeds also shows that an error
        // outside a transaction does not block the next statement.
        QVERIFY(m_db->exec("SELECT ?", {1}));
    }

    void transactionsNest() {
        QVERIFY(m_db->begin());
        QVERIFY(m_db->begin());
        insertNr(1.0);
        QVERIFY(m_db->commit()); // inner: nothing reaches the file yet
        // The outer level decides: its rollback also removes the row that the inner commit had
        // accepted.
        m_db->rollback();
        QCOMPARE(stored("SELECT count(*) FROM Koordinaten").toInt(), 0);
        {
            db::Transaction tx(m_db.get());
            insertNr(2.0);
            QVERIFY(tx.commit());
        }
        {
            db::Transaction tx(m_db.get()); // left without a commit: rolled back
            insertNr(3.0);
        }
        // Of the three rows inserted, the one in the committed transaction is left.
        QCOMPARE(stored("SELECT group_concat(Nr) FROM Koordinaten").toString(),
                 QStringLiteral("2.0"));
    }

    // One failed statement spoils the whole transaction: nothing after it runs (SQLite may
    // have ended the transaction, and a statement would then be stored on its own), and
    // the commit rolls everything back.
    void failedStatementSpoilsTheTransaction() {
        db::Transaction tx(m_db.get());
        QVERIFY(tx.isActive());
        insertNr(1.0);
        QVERIFY(!m_db->exec("INSERT INTO nirgends VALUES (1)"));
        // Correct in itself, but refused because the statement before it failed.
        QVERIFY(!m_db->exec("INSERT INTO Koordinaten (Nr) VALUES (2)"));
        // Still names the missing table: the refused statement does not replace the error that
        // caused the trouble.
        QVERIFY(m_db->lastError().text.contains("nirgends"));
        // Reports failure and ends the transaction, so the row with Nr 1 is gone as well.
        QVERIFY(!tx.commit());
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(stored("SELECT count(*) FROM Koordinaten").toInt(), 0);
        insertNr(4.0); // the connection works on as before
        QCOMPARE(stored("SELECT count(*) FROM Koordinaten").toInt(), 1);
    }

    // The file refuses the change: the row must show again what the file holds, and the
    // views that follow the cursor must hear of it.
    void refusedUpdateLeavesTheRowAsStored() {
        insertNr(1.0);
        // The trigger makes every UPDATE on the table fail with the text 'gesperrt'; the insert
        // above is not affected.
        QVERIFY(m_db->exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON Koordinaten BEGIN SELECT RAISE(ABORT, "
            "'gesperrt'); END")));
        db::Cursor view(m_db.get());
        QVERIFY(view.setTable("koordinaten"));
        QSignalSpy changed(&view, &db::Cursor::rowChanged);
        // Two columns are changed, so that the check below covers the whole row going back, not
        // just one value.
        QVERIFY(view.setValue("X", 99.0));
        QVERIFY(view.setValue("notizen", QStringLiteral("neu")));
        QVERIFY(!view.update());
        QVERIFY(view.lastError().text.contains(QStringLiteral("gesperrt")));
        QCOMPARE(view.value("X").toDouble(), 10.0);
        QVERIFY(view.value("notizen").isNull());
        // The refused values are dropped, so leaving the row later does not try to store them
        // again.
        QVERIFY(!view.isDirty());
        QCOMPARE(stored("SELECT X FROM Koordinaten WHERE Nr = 1").toDouble(), 10.0);
        QVERIFY(!changed.isEmpty());
        // The last signal is checked, as setting the values may announce the row too; its argument
        // is the row's position, 0.
        QCOMPARE(changed.last().at(0).toInt(), 0);
    }
};

// No widgets or windows are used here, so the test runs with a plain core application and needs no
// display.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
