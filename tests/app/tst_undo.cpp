// Steps taken back and done again in the real windows: each leaves the file as it was, byte for
// value; Strg+Z and Strg+Y in the main window and the job window; the job shown, deleted.
#include "app/Windows.h"
#include "bend/Schema.h"
#include "bend/ui/Erfass.h"
#include "platform/Cursor.h"
#include "platform/NumberText.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Maschine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// What each row of the table does, on a station with unsaved working rows, a saved job
// "Bogen" and two machines.
enum class Step {
    DeleteRow,       // "&löschen" on "&Koordinaten"
    DeleteYbcRow,    // "löschen" on "Y-B-C"
    DeleteJob,       // "löschen" in the job window, for a job not shown
    DeleteShownJob,  // the same for the job the main window shows
    DeleteMachine,   // "löschen" in the machine window
    NewJobAfterOpen, // "neuer Auftrag" while a saved job is shown
    OpenOverRows,    // "öffnen" while the working table holds rows not saved
    Paste,           // "Punkte einfügen"
    NewRowTyped,     // "&neu" and a point typed into the new row
    FieldTyped,      // a value typed over one of a row and the row left
    TubeDataTyped,   // a radius typed
    Compute,         // "&berechnen"
    Save,            // "speichern" in the job window
    AbsolutTicked,   // "Absolutwerte"
    NewMachine,      // "neu" in the machine window, a name and a corner typed
    MachineTyped     // a corner of a machine typed over
};

// What the main window shows besides the file: the table, its number and tube data, the rows,
// the 3D view's scale and whether the bending table needs computing.
QStringList shown(const bend::JobDocument& job) {
    return {job.workingView()->table(),
            job.jobNumber(),
            job.radiusText(),
            job.diameterText(),
            job.stretchText(),
            QString::number(job.workingView()->count()),
            QString::number(job.fakt()),
            job.tableStale() ? QStringLiteral("veraltet") : QStringLiteral("berechnet")};
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TstUndo : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<db::Database> m_second; // reads the file as another program would
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<app::Windows> m_windows;

    bend::Erfass& erfass() { return m_windows->mainWindow(); }
    bend::JobDocument& job() { return m_windows->document(); }
    QStringList file() const { return support::wholeFile(*m_second); }

    // Three points saved as "Bogen" (radius 40, diameter 12, stretch 2), then a fourth typed
    // into the working table and not saved; two machines.
    void fillStation() {
        for (int nr = 1; nr <= 3; ++nr)
            QVERIFY(m_db->exec(
                "insert into Koordinaten (Nr, X, Y, Z, biegeradius, rohrdurch, "
                "streckung, notizen) values (?, ?, ?, ?, 40, 12, 2, ?)",
                {nr, nr * 100, nr == 2 ? 50.5 : 0, 0, nr == 1 ? QVariant("Muster") : QVariant()}));
        QVERIFY(m_db->exec("create table [Bogen] as select * from Koordinaten"));
        QVERIFY(m_db->exec("insert into Rohrdaten (Auftrag) values ('Bogen')"));
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (4, 0, 0, 75)"));
        QVERIFY(m_db->exec("insert into Maschine (name, p1x, p8z) values ('Presse', 10, 20)"));
        QVERIFY(m_db->exec("insert into Maschine (name, p1x, p8z) values ('Rollen', 30, 40)"));
    }

    workshop::Auftrag& jobWindowOn(const QString& name) {
        workshop::Auftrag& window = m_windows->showJobs();
        const QList<QTreeWidgetItem*> found =
            window.jobList()->findItems(name, Qt::MatchExactly, 0);
        if (!found.isEmpty()) window.jobList()->setCurrentItem(found.first());
        return window;
    }
    void openJob(const QString& name) { jobWindowOn(name).openSelected(); }

    // Types into a field of the main window as a user does, and leaves it with Tab.
    void typeAndLeave(const char* field, const QString& text) {
        auto* edit = erfass().findChild<QLineEdit*>(QLatin1String(field));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // The step itself, after whatever it needs first.
    void take(Step step) {
        switch (step) {
        case Step::DeleteRow:
        case Step::DeleteYbcRow: {
            erfass().tabs()->setCurrentIndex(step == Step::DeleteRow ? 0 : 3);
            QVERIFY(job().workingView()->moveTo(1));
            const char* button = step == Step::DeleteRow ? "loeschen" : "loeschen_ybc";
            auto* drop = erfass().findChild<QPushButton*>(QLatin1String(button));
            QVERIFY(drop);
            drop->click();
            break;
        }
        case Step::DeleteJob:
            jobWindowOn(QStringLiteral("Bogen")).deleteSelected();
            break;
        case Step::DeleteShownJob:
            jobWindowOn(QStringLiteral("Bogen")).deleteSelected();
            break;
        case Step::DeleteMachine: {
            workshop::maschine& machines = m_windows->showMachineWindow();
            QVERIFY(machines.view()->moveTo(0));
            machines.loeschenButton()->click();
            break;
        }
        case Step::NewJobAfterOpen:
            erfass().newJob();
            break;
        case Step::OpenOverRows:
            openJob(QStringLiteral("Bogen"));
            break;
        case Step::Paste:
            QGuiApplication::clipboard()->setText(QStringLiteral("10;20;30\n40;50;60"));
            erfass().pastePoints();
            break;
        case Step::NewRowTyped:
        case Step::FieldTyped: {
            erfass().tabs()->setCurrentIndex(0);
            if (step == Step::NewRowTyped) {
                erfass().new_point_row();
                typeAndLeave("nr", QStringLiteral("7"));
            } else {
                QVERIFY(job().workingView()->moveTo(1));
            }
            typeAndLeave("bx", QStringLiteral("12,5"));
            typeAndLeave("by", QStringLiteral("-3"));
            QVERIFY(erfass().commitPendingEdit());
            break;
        }
        case Step::TubeDataTyped:
            erfass().tabs()->setCurrentIndex(1);
            typeAndLeave("r", QStringLiteral("65"));
            break;
        case Step::Compute:
            erfass().compute_bending_table();
            break;
        case Step::AbsolutTicked: {
            erfass().tabs()->setCurrentIndex(0);
            auto* box = erfass().findChild<QCheckBox*>(QStringLiteral("absolut"));
            QVERIFY(box);
            box->click();
            break;
        }
        case Step::NewMachine:
        case Step::MachineTyped: {
            workshop::maschine& machines = m_windows->showMachineWindow();
            if (step == Step::NewMachine) {
                machines.neuButton()->click();
                QTest::keyClicks(machines.masch(), QStringLiteral("Biegerin"));
            } else {
                QVERIFY(machines.view()->moveTo(1));
            }
            machines.cornerField(8, 2)->selectAll();
            QTest::keyClicks(machines.cornerField(8, 2), QStringLiteral("-12,5"));
            QVERIFY(machines.view()->moveFirst()); // leaving the row stores it
            break;
        }
        case Step::Save: {
            workshop::Auftrag& window = m_windows->showJobs();
            window.tname()->setText(QStringLiteral("Bogen 2"));
            window.save();
            break;
        }
        }
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        fillStation();
        m_second = m_db.openSecond();
        QVERIFY(m_second);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        // The start empties the working table; the unsaved rows are typed in again as a user
        // would have them.
        QVERIFY(m_db->exec("insert into Koordinaten select * from [Bogen]"));
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (4, 0, 0, 75)"));
        QVERIFY(job().workingView()->requery());
        m_windows->start();
    }

    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_second.reset();
        m_db.reset();
    }

    void stepTakenBackAndDoneAgain_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("openFirst"); // "Bogen" shown before the step
        QTest::newRow("Zeile löschen") << Step::DeleteRow << false;
        QTest::newRow("Zeile eines Auftrags löschen") << Step::DeleteRow << true;
        QTest::newRow("Y-B-C-Zeile löschen") << Step::DeleteYbcRow << false;
        QTest::newRow("Auftrag löschen") << Step::DeleteJob << false;
        QTest::newRow("gezeigten Auftrag löschen") << Step::DeleteShownJob << true;
        QTest::newRow("Maschine löschen") << Step::DeleteMachine << false;
        QTest::newRow("neuer Auftrag nach öffnen") << Step::NewJobAfterOpen << true;
        QTest::newRow("öffnen über ungespeicherte Zeilen") << Step::OpenOverRows << false;
        QTest::newRow("Punkte einfügen") << Step::Paste << false;
        QTest::newRow("Punkte in einen Auftrag einfügen") << Step::Paste << true;
        QTest::newRow("neue Zeile getippt") << Step::NewRowTyped << false;
        QTest::newRow("Feld getippt") << Step::FieldTyped << true;
        QTest::newRow("Radius getippt") << Step::TubeDataTyped << false;
        QTest::newRow("berechnen") << Step::Compute << false;
        QTest::newRow("berechnen im Auftrag") << Step::Compute << true;
        QTest::newRow("speichern") << Step::Save << false;
        QTest::newRow("Absolutwerte") << Step::AbsolutTicked << false;
        QTest::newRow("Absolutwerte im Auftrag") << Step::AbsolutTicked << true;
        QTest::newRow("neue Maschine") << Step::NewMachine << false;
        QTest::newRow("Maschine geändert") << Step::MachineTyped << false;
    }

    // The file, and what the main window shows, are as before after Strg+Z and as after the
    // step after Strg+Y, twice over, so that doing it again keeps track of the rows too.
    void stepTakenBackAndDoneAgain() {
        QFETCH(Step, step);
        QFETCH(bool, openFirst);
        if (openFirst) openJob(QStringLiteral("Bogen"));
        if (step == Step::Compute)
            job().setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        undo::Stack* stack = job().undoStack();
        const int depth = stack->count();
        const QStringList fileBefore = file();
        const QStringList shownBefore = shown(job());

        take(step);
        const QStringList fileAfter = file();
        const QStringList shownAfter = shown(job());
        QVERIFY2(fileAfter != fileBefore || shownAfter != shownBefore, "the step changed nothing");
        QCOMPARE(stack->count(), depth + 1); // one step, however many parts it has

        for (int round = 0; round < 2; ++round) {
            stack->undo();
            QCOMPARE(file(), fileBefore);
            QCOMPARE(shown(job()), shownBefore);
            stack->redo();
            QCOMPARE(file(), fileAfter);
            QCOMPARE(shown(job()), shownAfter);
        }
        QCOMPARE(erfass().storeStatus().contains(QLatin1String("nicht")), false);
        QCOMPARE(m_dialogs->unexpected(), 0);
    }

    // A row that came after a deletion without a step of its own (another program wrote it)
    // takes the id the deleted row had: taken back, the deleted row comes back beside it, and
    // done again removes the deleted row, not the other one.
    void rowTypedAfterDeletionIsKept() {
        erfass().tabs()->setCurrentIndex(0);
        QVERIFY(job().workingView()->sortBy(QLatin1String(schema::col::Nr)));
        QVERIFY(job().workingView()->moveLast()); // Nr 4, the highest id
        erfass().delete_point_row();
        // SQLite gives it the id just freed.
        QVERIFY(m_second->exec("insert into Koordinaten (Nr) values (9)"));
        QVERIFY(job().workingView()->requery());
        const auto numbers = [this] {
            return support::column(*m_second, "select Nr from Koordinaten order by Nr");
        };
        QCOMPARE(numbers(), (QVariantList{1.0, 2.0, 3.0, 9.0}));
        job().undoStack()->undo();
        QCOMPARE(numbers(), (QVariantList{1.0, 2.0, 3.0, 4.0, 9.0}));
        job().undoStack()->redo();
        QCOMPARE(numbers(), (QVariantList{1.0, 2.0, 3.0, 9.0}));
    }

    // The keys a user presses: Strg+Z and Strg+Y in the main window, also with the focus in a
    // field that has nothing of its own to take back, and in the job window.
    void keysInMainWindowAndJobWindow() {
        erfass().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&erfass()));
        erfass().tabs()->setCurrentIndex(0);
        auto* drop = erfass().findChild<QPushButton*>(QStringLiteral("loeschen"));
        QVERIFY(drop);
        QTest::mouseClick(drop, Qt::LeftButton); // the first row goes
        QCOMPARE(support::rowCount(*m_second, "Koordinaten"), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(support::rowCount(*m_second, "Koordinaten"), 4);
        // The radius field was only entered: Strg+Y and Strg+Z reach the menu from there.
        auto* radius = erfass().findChild<QLineEdit*>(QStringLiteral("r"));
        QVERIFY(radius);
        erfass().tabs()->setCurrentIndex(1);
        radius->setFocus();
        QTest::keyClick(radius, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(support::rowCount(*m_second, "Koordinaten"), 3);
        QTest::keyClick(radius, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(support::rowCount(*m_second, "Koordinaten"), 4);
        auto* undo = erfass().findChild<QAction*>(QStringLiteral("menuRueckgaengig"));
        QVERIFY(undo);
        QCOMPARE(undo->isEnabled(), false);
        QCOMPARE(undo->text(), QStringLiteral("Rückgängig"));

        // In the job window: the job deleted from the list comes back, in the list too.
        workshop::Auftrag& window = jobWindowOn(QStringLiteral("Bogen"));
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* dropJob = window.findChild<QAction*>(QStringLiteral("menuLoeschen"));
        QVERIFY(dropJob);
        dropJob->trigger();
        QCOMPARE(window.jobList()->topLevelItemCount(), 0);
        QCOMPARE(undo->text(), QStringLiteral("Rückgängig: Auftrag „Bogen“ löschen"));
        QTest::keyClick(window.tname(), Qt::Key_Z, Qt::ControlModifier); // typed nothing there
        QCOMPARE(window.jobList()->topLevelItemCount(), 1);
        QCOMPARE(support::rowCount(*m_second, "Bogen"), 3);
        QTest::keyClick(window.jobList(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(window.jobList()->topLevelItemCount(), 0);
    }

    // The job the main window shows, deleted: the main window is back on the working table and
    // says so; a value typed then goes into the working table, and "&berechnen" stores its
    // table without a word of a failure.
    void deletingTheShownJob() {
        openJob(QStringLiteral("Bogen"));
        QCOMPARE(job().workingView()->table(), QStringLiteral("Bogen"));
        jobWindowOn(QStringLiteral("Bogen")).deleteSelected();
        QVERIFY(!m_second->tableExists(QStringLiteral("Bogen")));
        QCOMPARE(job().workingView()->table(), QLatin1String(schema::kWorkingTable));
        QCOMPARE(job().jobNumber(), QLatin1String(schema::kDefaultJob));
        QVERIFY2(erfass().storeStatus().contains(QStringLiteral("„Bogen“ wurde gelöscht")),
                 qPrintable(erfass().storeStatus()));

        erfass().tabs()->setCurrentIndex(0);
        erfass().new_point_row();
        QVERIFY(job().workingView()->setValue(QLatin1String(schema::col::Nr), 1));
        QVERIFY(job().workingView()->setValue(QLatin1String(schema::col::X), 100));
        job().setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        erfass().compute_bending_table();
        QCOMPARE(erfass().storeStatus(), QString());
        QCOMPARE(support::rowCount(*m_second, "Koordinaten"), 1);
        QCOMPARE(support::scalar(*m_second, "select X from Koordinaten").toDouble(), 100.0);
    }
};

QTEST_MAIN(TstUndo)
#include "tst_undo.moc"
