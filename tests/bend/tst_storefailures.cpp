// The main window when the database file says no: another connection holding a read or a
// write lock, or a full file, at the moment of "neu", "berechnen" and the start-up clearing.
// In every case no finished row changes, the file holds all results or none, the window
// shows what the file holds and the status line says what happened.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

using bend::Erfass;

namespace {

enum class Refusal { ReadLock, WriteLock, FullFile };

const QString kLocked = QString::fromUtf8(
    "Datenbank von einem anderen Programm gesperrt – die letzte Änderung wurde nicht gespeichert.");
const QString kMissing =
    QString::fromUtf8("Datenbankdatei fehlt – die letzte Änderung wurde nicht gespeichert.");
const QString kFull = QString::fromUtf8(
    "Datenbank oder Datenträger voll – die letzte Änderung wurde nicht gespeichert.");

} // namespace

Q_DECLARE_METATYPE(Refusal)

class TstStoreFailures : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;            // the program's connection
    std::unique_ptr<db::Database> m_other; // another program on the same file
    std::unique_ptr<bend::JobDocument> m_job;
    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<Erfass> m_w;

    void openWindow() {
        m_job = std::make_unique<bend::JobDocument>(m_db.get());
        m_w = std::make_unique<Erfass>(*m_job, m_dialogs);
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    template <class T = QLineEdit> T* child(const char* name) const {
        T* widget = m_w->findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("the window has no control named %s", name);
        return widget;
    }
    void click(const QString& button) {
        QTest::mouseClick(child<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // What the other program does. A read lock lasts as long as its read transaction; a
    // write lock is taken at once by an immediate transaction.
    void refuse(Refusal how) {
        switch (how) {
        case Refusal::ReadLock:
            QVERIFY(m_other->exec("BEGIN"));
            QVERIFY(m_other->exec("SELECT count(*) FROM Koordinaten"));
            break;
        case Refusal::WriteLock:
            QVERIFY(m_other->exec("BEGIN IMMEDIATE"));
            break;
        case Refusal::FullFile: {
            // SQLite's own limit on the file's pages: the same error as a full disk.
            const int pages = support::scalar(*m_db, "PRAGMA page_count").toInt();
            QVERIFY(pages > 0);
            QVERIFY(m_db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
            break;
        }
        }
    }
    void allow(Refusal how) {
        if (how == Refusal::FullFile)
            QVERIFY(m_db->exec("PRAGMA max_page_count = 1073741823"));
        else
            QVERIFY(m_other->exec("ROLLBACK"));
    }

    // Every row as a line of all its values, in a fixed order.
    static QStringList sorted(QStringList rows) {
        rows.sort();
        return rows;
    }
    // What the file holds, read by the other program.
    QStringList fileRows() const { return support::sortedTableRows(*m_other, "Koordinaten"); }
    QStringList viewRows() const {
        const db::Cursor& view = *m_w->workingView();
        QStringList rows;
        for (int r = 0; r < view.count(); ++r) {
            QStringList values;
            for (int c = 0; c < view.columns().size(); ++c)
                values << view.valueAt(r, c).toString();
            rows << values.join('|');
        }
        return sorted(rows);
    }
    int fileCount(const char* where) const {
        const QString sql = QStringLiteral("SELECT count(*) FROM Koordinaten WHERE %1");
        const QVariant n = support::scalar(*m_other, sql.arg(QLatin1String(where)));
        return n.isValid() ? n.toInt() : -1;
    }

    void insertRows(int n) {
        db::Transaction tx(m_db.get());
        for (int i = 1; i <= n; ++i) {
            const bool odd = i % 2;
            QVERIFY(
                m_db->exec("INSERT INTO Koordinaten (Nr, X, Y, Z, blxyz, vw, bw) "
                           "VALUES (?, ?, ?, ?, 100, ?, ?)",
                           {i, odd ? 100 : 0, odd ? 0 : 100, i % 3 ? 0 : 50, odd ? 0 : 90, 90}));
        }
        QVERIFY(tx.commit());
        m_w->workingView()->requery();
    }

    void expectStatus(const QString& text) {
        QCOMPARE(m_w->storeStatus(), text);
        QCOMPARE(m_w->statusBar()->isVisible(), !text.isEmpty());
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        // The waits for a lock are real but need not be long here.
        QVERIFY(m_db.make(100));
        m_other = m_db.openSecond(100);
        QVERIFY(m_other);
    }

    void cleanup() {
        m_w.reset();
        m_job.reset();
        m_other.reset();
        m_db.reset();
    }

    void refusedNewRowLeavesTheCurrentRow_data() {
        QTest::addColumn<Refusal>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tab");
        QTest::newRow("read lock, neu") << Refusal::ReadLock << "neu" << 0;
        QTest::newRow("write lock, neu") << Refusal::WriteLock << "neu" << 0;
        QTest::newRow("write lock, Y-B-C neu") << Refusal::WriteLock << "neu_ybc" << 3;
    }
    void refusedNewRowLeavesTheCurrentRow() {
        QFETCH(Refusal, how);
        QFETCH(QString, button);
        QFETCH(int, tab);
        openWindow();
        m_w->tabs()->setCurrentIndex(tab);
        insertRows(2);
        QVERIFY(m_w->workingView()->moveLast()); // Nr 2: X 0, Y 100, blxyz 100, vw 90
        const QStringList before = fileRows();

        refuse(how);
        click(button);
        QCOMPARE(m_w->workingView()->count(), 2);
        QCOMPARE(m_w->workingView()->value("Nr").toInt(), 2);
        QVERIFY(!m_w->workingView()->isDirty());
        for (const auto& [field, text] :
             {std::pair{"by", "100"}, {"l_ybc", "100"}, {"vw_ybc", "90"}, {"nr_ybc", "2"}})
            QCOMPARE(child(field)->text(), QLatin1String(text));
        expectStatus(kLocked);

        allow(how); // the finished row stays as it was when the next row comes
        QCOMPARE(fileRows(), before);
        click(button);
        QCOMPARE(m_w->workingView()->count(), 3);
        QCOMPARE(fileCount("Nr IS NULL"), 1);
        QCOMPARE(fileCount("Nr = 2 AND Y = 100 AND vw = 90"), 1);
        expectStatus({});
    }

    void refusedComputationStoresNothing_data() {
        QTest::addColumn<Refusal>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("status");
        QTest::newRow("read lock at the commit") << Refusal::ReadLock << "berechnen" << kLocked;
        QTest::newRow("write lock") << Refusal::WriteLock << "berechnen" << kLocked;
        QTest::newRow("file full half-way") << Refusal::FullFile << "berechnen" << kFull;
        QTest::newRow("Y-B-C, read lock") << Refusal::ReadLock << "berechnen_ybc" << kLocked;
        QTest::newRow("Y-B-C, file full") << Refusal::FullFile << "berechnen_ybc" << kFull;
    }
    void refusedComputationStoresNothing() {
        QFETCH(Refusal, how);
        QFETCH(QString, button);
        QFETCH(QString, status);
        openWindow();
        m_w->document().setTubeData("50", "20", "0");
        insertRows(200);
        const QStringList before = fileRows();

        refuse(how);
        click(button);
        QCOMPARE(fileRows(), before);                         // not one row changed
        QCOMPARE(viewRows(), before);                         // and the window shows just that
        QCOMPARE(m_w->document().fakt(), 0.1);                // the run counts as not made
        QCOMPARE(m_w->workingView()->value("Nr").toInt(), 1); // first row, as after a run
        expectStatus(status);

        allow(how);
        click(button);
        QCOMPARE(fileCount("m IS NOT NULL AND biegeradius = 50"), 200);
        QCOMPARE(viewRows(), fileRows());
        QVERIFY(m_w->document().fakt() != 0.1);
        expectStatus({});
    }

    // A stale table that cannot be computed on the way to a print says why in German and what
    // to do; the database's own (English) words stay out of the message.
    void refusedComputationBeforePrintingIsToldInGerman() {
        openWindow();
        m_w->document().setTubeData("50", "20", "0");
        insertRows(20);
        click("berechnen");
        m_w->document().setTubeData("60", "20", "0"); // the table no longer fits the tube
        refuse(Refusal::WriteLock);
        const std::optional<QString> why = m_job->computeIfStale();
        allow(Refusal::WriteLock);
        QVERIFY(why);
        QVERIFY2(why->contains(u"Datenbank von einem anderen Programm gesperrt") &&
                     why->contains(u"Warten Sie"),
                 qPrintable(*why));
        QVERIFY2(!why->contains(QStringLiteral("locked")), qPrintable(*why));
    }

    void refusedStartUpClearingKeepsTheRowsInView_data() {
        QTest::addColumn<Refusal>("how");
        QTest::newRow("read lock at the commit") << Refusal::ReadLock;
        QTest::newRow("write lock") << Refusal::WriteLock;
    }
    void refusedStartUpClearingKeepsTheRowsInView() {
        QFETCH(Refusal, how);
        QVERIFY(m_db->exec("INSERT INTO Koordinaten (Nr, X) VALUES (1, 100), (2, 50)"));
        refuse(how);
        openWindow();
        QCOMPARE(fileCount("1"), 2);
        QCOMPARE(viewRows(), fileRows()); // not an empty window over a full table
        expectStatus(kLocked);

        allow(how);
        QMenuBar* bar = m_w->menuBar();
        auto* newJob = bar->findChild<QAction*>(QStringLiteral("menuNeuerAuftrag"));
        QVERIFY(newJob);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(newJob).center());
        QCoreApplication::processEvents();
        QCOMPARE(fileCount("1"), 0);
        QCOMPARE(m_w->workingView()->count(), 0);
        expectStatus({});
    }

    // The file and its folder gone while the window is open: the line says so, rather than
    // sending the user after a lock or a write protection that is not there.
    void missingFileIsToldAsMissing() {
        openWindow();
        insertRows(1);
        QVERIFY(QDir(m_db.folder()).removeRecursively());
        click("neu");
        expectStatus(kMissing);
    }
};

QTEST_MAIN(TstStoreFailures)
#include "tst_storefailures.moc"
