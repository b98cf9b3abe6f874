// The program's window wiring: one 3D view for the whole run, "Ende" hides it, "ENDE" ends;
// "Druck" shows the current job's worksheet, read afresh from the file each time.
#include "app/Windows.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/ui/BendStepper.h"
#include "support/Keys.h"
#include "support/PgServer.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"
#include "workshop/JobStore.h"
#include "workshop/Jobs.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Speicherort.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

class TstWindows : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs; // every window's dialogs; outlives them
    std::unique_ptr<app::Windows> m_windows;

    QAction* menu(const char* name) {
        auto* action = m_windows->mainWindow().findChild<QAction*>(QLatin1String(name));
        if (!action) qFatal("no menu item %s", name);
        return action;
    }

    // The value of one column in every row of the worksheet shown now.
    QStringList printed(const QString& column) const {
        QStringList out;
        for (const report::Item& item : m_windows->worksheet()->layout().items)
            if (item.band == report::Band::Detail && item.column == column) out << item.text;
        return out;
    }
    QString title() const {
        for (const report::Item& item : m_windows->worksheet()->layout().items)
            if (item.band == report::Band::ReportHeader &&
                item.text.contains(QLatin1String("Biegeradius:")))
                return item.text;
        return {};
    }
    static int visiblePreviews() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<workshop::WorksheetPreview*>(w) && w->isVisible();
        return n;
    }
    // Three points, each 100 along the next axis, computed with radius 50 and diameter 20.
    void computeThreePointTube(bend::Erfass& erfass) {
        for (int nr = 1; nr <= 3; ++nr)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)",
                               {nr, nr == 1 ? 100 : 0, nr == 2 ? 100 : 0, nr == 3 ? 100 : 0}));
        QVERIFY(erfass.workingView()->requery());
        erfass.document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                      QStringLiteral("0"));
        erfass.compute_bending_table();
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&m_windows->mainWindow()));
    }
    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    // The settings file beside the database decides where the job window and the machine
    // window look; a server that is down is said in the job window and leaves the station's
    // own table working.
    void jobStoreFromTheSettingsFile() {
        SUPPORT_NEED_PG_SERVER();
        support::PgServer pg;
        QVERIFY2(pg.start(), qPrintable(pg.lastError()));
        const workshop::JobStoreSetting shared{true,
                                               {pg.host(), pg.port(), pg.database(), pg.user()}};
        QVERIFY(workshop::writeJobStoreSetting(
            m_db.filePath(QLatin1String(workshop::kSettingsFile)), shared));
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QCOMPARE(m_windows->jobStoreSetting(), shared);
        QVERIFY(m_windows->document().jobStore()->isServer());
        QVERIFY(m_windows->document().jobStore()->isOpen());
        QVERIFY(m_windows->showJobs().storeNote().contains(QStringLiteral("Server")));
        QVERIFY(pg.kill());
        m_windows->jobs()->fill_job_list();
        QVERIFY2(m_windows->jobs()->storeNote().contains(QStringLiteral("nicht erreichbar")),
                 qPrintable(m_windows->jobs()->storeNote()));
        // The station's table goes on storing.
        db::Cursor* working = m_windows->document().workingView();
        QCOMPARE(working->database(), m_db.get());
        QVERIFY(working->addNew());
        // Back to the file through the job window's "Speicherort...": the dialog's OK writes the
        // settings file and the job window reads the file's list at once.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<workshop::Speicherort*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->localChoice()->setChecked(true);
            dialog->accept();
        });
        QAction* place = m_windows->jobs()->findChild<QAction*>(QStringLiteral("menuSpeicherort"));
        QVERIFY(place);
        place->trigger();
        QVERIFY(!m_windows->document().jobStore()->isServer());
        QVERIFY(m_windows->jobs()->storeNote().isEmpty());
        QVERIFY(m_windows->jobs()->hasCatalogue());
        // "lokal" is written; the server's fields are kept for a later change back.
        const workshop::JobStoreSetting written =
            workshop::readJobStoreSetting(m_db.filePath(QLatin1String(workshop::kSettingsFile)));
        QVERIFY(!written.server);
        QCOMPARE(written.where, shared.where);
    }

    void viewIsMadeOnceAndKeepsItsScene() {
        QVERIFY(m_windows->view() == nullptr); // nothing but the main window at start
        menu("menuAnsicht")->trigger();
        // Held weakly: a second window made in its place must fail the test, not crash it.
        QPointer<engine::Form1> first = m_windows->view();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QCOMPARE(&first->state(), &m_windows->engine());

        // A scene change between the two openings must survive: the same window, same state.
        engine::engine_add_point(m_windows->engine(), 1, 2, 3);
        first->actionEnd()->trigger(); // "Ende" only hides the view
        QVERIFY(first->isHidden());
        QVERIFY(m_windows->mainWindow().isVisible());

        menu("menuAnsicht")->trigger();
        QVERIFY(first);
        QCOMPARE(m_windows->view(), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(first->state().scene.num_points, 1);
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(int(std::count_if(tops.begin(), tops.end(),
                                   [](QWidget* w) { return qobject_cast<engine::Form1*>(w); })),
                 1);
    }

    // "3-D Ansicht" builds the computed job in the view; the stepper below the picture
    // rebuilds it up to a bend; the view's close box hides it and brings the main window back.
    void viewShowsTheJobsTubeAndSteps() {
        bend::Erfass& erfass = m_windows->mainWindow();
        computeThreePointTube(erfass);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(erfass.document().fakt(), 2.5);
        erfass.workingView()->moveLast();

        menu("menuAnsicht")->trigger();
        engine::Form1* view = m_windows->view();
        QVERIFY(view && view->isVisible());
        QCOMPARE(m_windows->engine().scene.num_points, 3 * 730);
        QCOMPARE(m_windows->bendInput().zaehler, QStringLiteral("3"));
        QCOMPARE(m_windows->bendInput().radius, 125.0); // 2.5 x 50
        QCOMPARE(erfass.workingView()->position(), 0);

        simulation::BendStepper* stepper = m_windows->stepper();
        QVERIFY(stepper && view->stepperArea()->isAncestorOf(stepper));
        QCOMPARE(stepper->bno()->text(), QStringLiteral("0")); // the whole tube, field untouched
        stepper->Command5()->click();
        QCOMPARE(stepper->bno()->text(), QStringLiteral("1"));
        QCOMPARE(m_windows->engine().scene.num_points, 730);
        stepper->Command5()->click();
        QCOMPARE(m_windows->engine().scene.num_points, 2 * 730);
        QCOMPARE(erfass.workingView()->position(), 2); // the row after the last one built

        // The main window was put away behind the view (minimised); closing the view brings
        // it back.
        QVERIFY(view->windowFlags() & Qt::WindowCloseButtonHint);
        erfass.setWindowState(Qt::WindowMinimized);
        QVERIFY(view->close());
        QVERIFY(view->isHidden());
        QVERIFY(erfass.isVisible());
        QVERIFY(!(erfass.windowState() & Qt::WindowMinimized));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&erfass));
        menu("menuAnsicht")->trigger(); // shown again: the same window and stepper
        QCOMPARE(m_windows->view(), view);
        QCOMPARE(m_windows->stepper(), stepper);
        QCOMPARE(m_windows->engine().scene.num_points, 3 * 730);
    }

    // Beside the count, what is done at the machine for the bend built last: its row's feed,
    // twist and bend, and that it overlaps the bend before. The whole tube has no such line;
    // another job starts the count again at 0.
    void stepperSaysWhatToDoAtTheMachine() {
        bend::Erfass& erfass = m_windows->mainWindow();
        computeThreePointTube(erfass);
        if (QTest::currentTestFailed()) return;
        menu("menuAnsicht")->trigger();
        engine::Form1* view = m_windows->view();
        simulation::BendStepper* stepper = m_windows->stepper();
        QVERIFY(view->stepLine()->text().isEmpty());
        stepper->Command5()->click();
        QCOMPARE(view->stepLine()->text(),
                 QString::fromUtf8("Vorschub 50 mm · Drehen 0° · Biegen 90°"));
        stepper->Command5()->click();
        QCOMPARE(view->stepLine()->text(),
                 QString::fromUtf8("Vorschub 0 mm · Drehen 90° · Biegen 90°"));
        QVERIFY(view->stepLine()->isVisible());

        // A bend radius too large for the straights: the feed before bend 2 is negative.
        erfass.document().setTubeData(QStringLiteral("120"), QStringLiteral("20"),
                                      QStringLiteral("0"));
        erfass.compute_bending_table();
        stepper->bno()->setText(QStringLiteral("1"));
        stepper->bno()->setText(QStringLiteral("2"));
        QCOMPARE(view->stepLine()->text(),
                 QString::fromUtf8("Vorschub -140 mm · Drehen 90° · Biegen 90° · überschneidet "
                                   "die Biegung davor um 140 mm"));
        menu("menuAnsicht")->trigger(); // the whole tube
        QVERIFY(view->stepLine()->text().isEmpty());
        stepper->bno()->setText(QStringLiteral("3"));
        QVERIFY(!view->stepLine()->text().isEmpty());

        // Another job, of two bends: the count is 0 again, nothing is built for it, and the
        // first step is its own bend 1.
        QVERIFY(m_db->exec("CREATE TABLE [Auftrag 7] AS SELECT * FROM Koordinaten WHERE Nr <= 2"));
        const int points = m_windows->engine().scene.num_points;
        QVERIFY(workshop::openJob(QStringLiteral("Auftrag 7"), erfass.document()));
        QCOMPARE(stepper->bno()->text(), QStringLiteral("0"));
        QVERIFY(view->stepLine()->text().isEmpty());
        QCOMPARE(m_windows->engine().scene.num_points, points); // the reset built nothing
        stepper->Command5()->click();
        QCOMPARE(stepper->bno()->text(), QStringLiteral("1"));
        QVERIFY(view->stepLine()->text().startsWith(QString::fromUtf8("Vorschub ")));
    }

    // The model after each row is kept by "3-D Ansicht" and the steps, and thrown away by
    // every change of what the tube is built from: the tube data, a row, a new computation.
    void stepperKeepsTextThatIsNoNumber() {
        bend::Erfass& erfass = m_windows->mainWindow();
        computeThreePointTube(erfass);
        if (QTest::currentTestFailed()) return;
        menu("menuAnsicht")->trigger();
        QLineEdit* bno = m_windows->stepper()->bno();
        bno->setText(QStringLiteral("2"));
        const int points = m_windows->engine().scene.num_points;
        const QString stepLine = m_windows->view()->stepLine()->text();
        QVERIFY(!stepLine.isEmpty());
        // "2x": no step to any bend, the text stays, framed, and the line under the picture
        // names it.
        bno->setText(QStringLiteral("2x"));
        QCOMPARE(bno->text(), QStringLiteral("2x"));
        QCOMPARE(m_windows->engine().scene.num_points, points);
        QVERIFY(bno->property("notANumber").toBool());
        QCOMPARE(m_windows->view()->stepLine()->text(),
                 QStringLiteral("Biegung: „2x“ ist keine Zahl."));
        bno->setText(QStringLiteral("2"));
        QCOMPARE(m_windows->view()->stepLine()->text(), stepLine);
        QVERIFY(!bno->property("notANumber").toBool());
    }

    void keptModelsGoWithEveryChange() {
        bend::Erfass& erfass = m_windows->mainWindow();
        computeThreePointTube(erfass);
        if (QTest::currentTestFailed()) return;
        const simulation::KeptBends& kept = m_windows->keptBends();

        menu("menuAnsicht")->trigger();
        QCOMPARE(kept.count(), 3);
        erfass.document().setTubeData(QStringLiteral("60"), QStringLiteral("20"),
                                      QStringLiteral("0"));
        QCOMPARE(kept.count(), 0);

        menu("menuAnsicht")->trigger();
        QCOMPARE(kept.count(), 3);
        db::Cursor* rows = erfass.workingView();
        QVERIFY(rows->moveTo(1));
        QVERIFY(rows->setValue(QStringLiteral("bw"), 33.0));
        QVERIFY(rows->update());
        QCOMPARE(kept.count(), 0);

        m_windows->stepper()->bno()->setText(QStringLiteral("2"));
        QCOMPARE(m_windows->engine().scene.num_points, 2 * 730);
        QCOMPARE(kept.count(), 2);
        // Computed while the view is closed (shown, it would build the picture again).
        m_windows->view()->close();
        erfass.compute_bending_table();
        QCOMPARE(kept.count(), 0);
    }

    void jobWindowIsMadeAfreshOnEachFileCommand() {
        QVERIFY(m_db->exec("CREATE TABLE [Bogen 1] AS SELECT * FROM Koordinaten"));
        QVERIFY(m_windows->jobs() == nullptr);
        menu("menuDatei")->trigger();
        QPointer<workshop::Auftrag> first = m_windows->jobs();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->jobList()->topLevelItemCount(), 1);
        menu("menuDatei")->trigger(); // while it is open, the same window comes forward
        QCOMPARE(m_windows->jobs(), first.data());

        first->menuBar()->findChild<QAction*>("menuZurueck")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(m_windows->jobs() == nullptr);

        // A fresh window reads the catalogue again and speaks to the main window.
        QVERIFY(m_db->exec("CREATE TABLE [Bogen 2] AS SELECT * FROM Koordinaten"));
        menu("menuDatei")->trigger();
        workshop::Auftrag* second = m_windows->jobs();
        QVERIFY(second);
        QCOMPARE(second->jobList()->topLevelItemCount(), 2);
        second->tname()->setText("Bogen 3");
        second->findChild<QPushButton*>("save")->click();
        QCOMPARE(m_windows->mainWindow().document().jobNumber(), QStringLiteral("Bogen 3"));
        QCOMPARE(m_windows->mainWindow().workingView()->table(), QStringLiteral("Bogen 3"));
    }

    void endClosesEveryWindow() {
        menu("menuAnsicht")->trigger();
        QVERIFY(m_windows->view()->isVisible());
        menu("menuEnde")->trigger();
        QVERIFY(!m_windows->mainWindow().isVisible());
        QVERIFY(!m_windows->view()->isVisible());
    }

    void printShowsTheStoredRowsAfreshEachTime() {
        for (int nr : {2, 1})
            QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, mzb) VALUES (?, ?)"),
                               {nr, nr * 10.5}));
        bend::Erfass& main = m_windows->mainWindow();
        main.document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("1,5"));
        main.findChild<QPlainTextEdit*>(QStringLiteral("info"))
            ->setPlainText(QStringLiteral("entgraten"));

        menu("menuDruck")->trigger();
        QVERIFY(m_windows->worksheet());
        QVERIFY(m_windows->worksheet()->isVisible());
        QCOMPARE(title(), QStringLiteral("KESTRALUX *** Biegeradius:50 *** Rohrdurchm.:20 *** "
                                         "Materialstreckung:1,5 *** Biegerichtung:links *** "
                                         "Verdrehwinkel:im Uhrzeigersinn *** entgraten"));
        QCOMPARE(printed("mzb"), (QStringList{"10,5", "21"}));

        // A change stored by another hand is printed; so is one still pending in the main
        // window's row, which "Druck" stores first.
        QVERIFY(m_db->exec(QStringLiteral("UPDATE Koordinaten SET mzb = 33 WHERE Nr = 2")));
        menu("menuDruck")->trigger();
        QCOMPARE(printed("mzb"), (QStringList{"10,5", "33"}));
        db::Cursor* view = main.workingView();
        QVERIFY(view->requery());
        QVERIFY(view->setValue(QStringLiteral("mzb"), 77.0));
        menu("menuDruck")->trigger();
        QCOMPARE(printed("mzb"), (QStringList{"10,5", "77"}));
        QCOMPARE(visiblePreviews(), 1); // the new preview took the old one's place
    }

    // What is typed and not yet left goes into the job before any command acts on it: a menu
    // of the main window, its close box, or a command in another window.
    void typedWorkIsTakenByEveryCommand_data() {
        QTest::addColumn<QString>("field"); // typed into and not left
        QTest::addColumn<QString>("command");
        QTest::newRow("Infos, then ENDE") << "info"
                                          << "ENDE";
        QTest::newRow("Infos, then the close box") << "info"
                                                   << "close";
        QTest::newRow("Infos, then Druck") << "info"
                                           << "Druck";
        QTest::newRow("a point, then Druck") << "bx"
                                             << "Druck";
        QTest::newRow("a point, then the close box") << "bx"
                                                     << "close";
        QTest::newRow("a point, then saving the job") << "bx"
                                                      << "speichern";
        QTest::newRow("a point, then 3-D Ansicht") << "bx"
                                                   << "3-D Ansicht";
    }
    void typedWorkIsTakenByEveryCommand() {
        QFETCH(QString, field);
        QFETCH(QString, command);
        bend::Erfass& main = m_windows->mainWindow();
        main.document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("0"));
        main.tabs()->setCurrentIndex(0);
        support::click(main.findChild<QPushButton*>(QStringLiteral("neu")));
        support::typeAndLeave(main.findChild<QLineEdit*>(QStringLiteral("nr")), "1");
        support::typeAndLeave(main.findChild<QLineEdit*>(QStringLiteral("bx")), "100");
        if (field == QLatin1String("info")) {
            main.tabs()->setCurrentIndex(2);
            auto* info = main.findChild<QPlainTextEdit*>(QStringLiteral("info"));
            info->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(info, "entgraten");
        } else {
            support::click(main.findChild<QPushButton*>(QStringLiteral("neu")));
            support::typeAndLeave(main.findChild<QLineEdit*>(QStringLiteral("nr")), "2");
            support::typeInto(main.findChild<QLineEdit*>(QStringLiteral("bx")), "250");
        }
        QWidget* typing = QApplication::focusWidget();
        QVERIFY(typing);

        if (command == QLatin1String("ENDE")) {
            QMenuBar* bar = main.menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(menu("menuEnde")).center());
            QVERIFY(!main.isVisible());
        } else if (command == QLatin1String("close")) {
            QVERIFY(main.close());
        } else if (command == QLatin1String("Druck")) {
            QMenuBar* bar = main.menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(menu("menuDruck")).center());
            QVERIFY(m_windows->worksheet());
            QCOMPARE(QApplication::focusWidget(), typing); // the menu took no focus
        } else if (command == QLatin1String("3-D Ansicht")) {
            menu("menuAnsicht")->trigger();
        } else {
            menu("menuDatei")->trigger();
            workshop::Auftrag* jobs = m_windows->jobs();
            QVERIFY(jobs);
            jobs->tname()->setText(QStringLiteral("4711"));
            jobs->findChild<QPushButton*>(QStringLiteral("save"))->click();
            QCOMPARE(main.document().jobNumber(), QStringLiteral("4711"));
        }

        const QString table = command == QLatin1String("speichern") ? "[4711]" : "Koordinaten";
        if (field == QLatin1String("info")) {
            QCOMPARE(support::column(*m_db, "select notizen from " + table + " where Nr = 1"),
                     QVariantList{QStringLiteral("entgraten")});
            if (command == QLatin1String("Druck")) QVERIFY(title().endsWith("*** entgraten"));
            return;
        }
        // The leave step ran too: the provisional absolute X follows the step typed.
        QCOMPARE(support::rowTexts(*m_db, "select Nr, X, XA from " + table + " order by Nr"),
                 (QStringList{"1|100|100", "2|250|350"}));
        if (command != QLatin1String("Druck")) return;
        QCOMPARE(printed("Nr"), (QStringList{"1", "2"}));
        // Back in the main window, leaving the field does not count the step a second time.
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCOMPARE(QApplication::focusWidget(), typing);
        QTest::keyClick(typing, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != typing);
        QCOMPARE(main.document().runningAbs()[0], 350.0);
        QCOMPARE(support::rowTexts(*m_db, "select Nr, X, XA from Koordinaten order by Nr"),
                 (QStringList{"1|100|100", "2|250|350"}));
    }

    // A radius that is no number stops the save in the job window, naming the field; nothing
    // is stored.
    void savingRefusesAFieldThatHoldsNoNumber() {
        bend::Erfass& main = m_windows->mainWindow();
        support::typeInto(main.findChild<QLineEdit*>(QStringLiteral("r")), "5O");
        menu("menuDatei")->trigger();
        workshop::Auftrag* jobs = m_windows->jobs();
        QVERIFY(jobs);
        jobs->tname()->setText(QStringLiteral("4711"));
        jobs->findChild<QPushButton*>(QStringLiteral("save"))->click();
        QCOMPARE(m_dialogs->told().size(), 1);
        QVERIFY2(m_dialogs->told().at(0).startsWith(u"Biegeradius: „5O“ ist keine Zahl."),
                 qPrintable(m_dialogs->told().at(0)));
        QVERIFY(!m_db->tableExists(QStringLiteral("4711")));
        QCOMPARE(main.document().jobNumber(), QStringLiteral("KESTRALUX"));
        QCOMPARE(support::rowCount(*m_db, "Rohrdaten"), 1);
    }

    void savedJobPrintsThroughItsOwnTable() {
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, vw) VALUES (1, 12.5)")));
        QVERIFY(m_db->copyTable(QStringLiteral("Koordinaten"), QStringLiteral("4711")));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Koordinaten")));
        m_windows->mainWindow().document().setJobNumber(QStringLiteral("4711"));
        menu("menuDruck")->trigger();
        QVERIFY(m_windows->worksheet());
        QCOMPARE(printed("vw"), QStringList{"12,5"});
        bool savedHeading = false;
        for (const report::Item& item : m_windows->worksheet()->layout().items)
            savedHeading |= item.text == QLatin1String("Verdrehung in Grad");
        QVERIFY(savedHeading);
    }

    // A job whose table was deleted shows nothing and says nothing.
    void deletedJobShowsNothing() {
        QVERIFY(m_db->copyTable(QStringLiteral("Koordinaten"), QStringLiteral("4711")));
        QVERIFY(m_db->dropTable(QStringLiteral("4711")));
        m_windows->mainWindow().document().setJobNumber(QStringLiteral("4711"));
        menu("menuDruck")->trigger();
        QCoreApplication::processEvents();
        QVERIFY(m_windows->worksheet() == nullptr);
        QCOMPARE(visiblePreviews(), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<QMessageBox*>(w) && w->isVisible()));
        QVERIFY(m_dialogs->calls.isEmpty());
    }
};

QTEST_MAIN(TstWindows)
#include "tst_windows.moc"
