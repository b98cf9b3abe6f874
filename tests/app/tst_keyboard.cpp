// The program from the keyboard alone: the Tab walk of every window, the access keys of the
// 3D view's menus, and what Enter and Escape do in each window.
#include "app/Windows.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "engine/ui/Form1.h"
#include "engine/ui/FrmProgress.h"
#include "engine/ui/FrmRotate.h"
#include "engine/ui/ModelFileCommands.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "simulation/ui/BendStepper.h"
#include "support/Keys.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"
#include "workshop/ui/Auftrag.h"
#include "workshop/ui/Einstellung.h"
#include "workshop/ui/Maschine.h"
#include "workshop/ui/WorksheetPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

enum class Win {
    ErfassKoordinaten,
    ErfassRohrdaten,
    ErfassBiegedaten,
    ErfassYbc,
    Form1,
    Rotate,
    Auftrag,
    Maschine,
    Einstellung
};

QString nameOf(QWidget* w) {
    if (!w) return QStringLiteral("<none>");
    if (qobject_cast<QTabBar*>(w)) return QStringLiteral("tabs");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

} // namespace

using support::focus;

class TstKeyboard : public QObject {
    Q_OBJECT
    support::TempDatabase m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs; // every window's dialogs; outlives them
    std::unique_ptr<app::Windows> m_windows;

    bend::Erfass& main() { return m_windows->mainWindow(); }
    template <typename T = QWidget> T* child(QWidget* window, const char* name) {
        T* w = window->findChild<T*>(QString::fromUtf8(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }

    // Opens the window as its command does and gives back the window and its first control.
    QWidget* open(Win which, QWidget** first) {
        switch (which) {
        case Win::ErfassKoordinaten:
        case Win::ErfassRohrdaten:
        case Win::ErfassBiegedaten:
        case Win::ErfassYbc: {
            const int index = int(which) - int(Win::ErfassKoordinaten);
            const char* firsts[] = {"nr", "r", "info", "nr_ybc"};
            // Rows in the grids: a grid with cells could keep Tab for moving between them.
            main().new_point_row();
            main().new_point_row();
            main().tabs()->setCurrentIndex(index);
            *first = child(&main(), firsts[index]);
            return &main();
        }
        case Win::Form1: {
            m_windows->showView();
            engine::Form1* view = m_windows->view();
            *first = view->Option2();
            return view;
        }
        case Win::Rotate: {
            engine::Form1& view = m_windows->showView();
            view.actionViewAngles()->trigger();
            *first = view.rotateDialog()->Rot_x();
            return view.rotateDialog();
        }
        case Win::Auftrag:
            *first = m_windows->showJobs().jobList();
            return m_windows->jobs();
        case Win::Maschine: {
            m_windows->showView();
            workshop::maschine& machines = m_windows->showMachineWindow();
            *first = machines.grid();
            return &machines;
        }
        case Win::Einstellung:
            *first = m_windows->showCalibration().am();
            return m_windows->calibrationWindow();
        }
        return nullptr;
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        QVERIFY(m_db.make());
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_windows = std::make_unique<app::Windows>(m_db.get(), m_dialogs.get());
        m_windows->start();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
    }
    void cleanup() {
        m_windows.reset();
        m_dialogs.reset();
        m_db.reset();
    }

    // Tab goes through a window in reading order, fields before their buttons, and comes back
    // round to where it started; a grid does not keep the Tab key for its cells.
    void tabWalksInReadingOrder_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("walk");
        QTest::newRow("Erfass, Koordinaten")
            << int(Win::ErfassKoordinaten)
            << QStringList{"bx",       "by",        "bz",         "absolut",         "neu",
                           "loeschen", "berechnen", "stepImport", "gridKoordinaten", "tabs",
                           "nr"};
        QTest::newRow("Erfass, Rohrdaten")
            << int(Win::ErfassRohrdaten)
            << QStringList{"d",      "msp",    "werkstoff", "messungVergleichen",
                           "Check1", "Check2", "tabs",      "r"};
        QTest::newRow("Erfass, Biegedaten")
            << int(Win::ErfassBiegedaten) << QStringList{"gridBiegedaten", "tabs", "info"};
        QTest::newRow("Erfass, Y-B-C")
            << int(Win::ErfassYbc)
            << QStringList{"l_ybc",         "vw_ybc",  "bw_ybc", "neu_ybc", "loeschen_ybc",
                           "berechnen_ybc", "gridYBC", "tabs",   "nr_ybc"};
        QTest::newRow("Form1") << int(Win::Form1)
                               << QStringList{"opt_rotXY", "Command6",  "bno",
                                              "Command5",  "sld_Scale", "Option2"};
        QTest::newRow("frm_Rotate")
            << int(Win::Rotate) << QStringList{"Rot_y", "OK", "Cancel", "Rot_x"};
        QTest::newRow("Auftrag") << int(Win::Auftrag)
                                 << QStringList{"tname", "open", "save", "jobFilter", "jobList"};
        QStringList corners;
        for (int k = 1; k <= 8; ++k)
            for (const char* axis : {"x", "y", "z"})
                corners << QStringLiteral("p%1%2").arg(k).arg(QLatin1String(axis));
        QTest::newRow("maschine") << int(Win::Maschine)
                                  << (QStringList{"masch"} + corners +
                                      QStringList{"MinGerade", "MaxBiegewinkel", "MaxRohrlaenge",
                                                  "neu", "löschen", "OK", "rueckfederung", "grid"});
        QTest::newRow("Einstellung")
            << int(Win::Einstellung) << QStringList{"d",  "r",     "sb",        "im1",    "im2",
                                                    "wm", "START", "Korrektur", "ZURÜCK", "am"};
    }
    void tabWalksInReadingOrder() {
        QFETCH(int, window);
        QFETCH(QStringList, walk);
        QWidget* first = nullptr;
        QWidget* w = open(Win(window), &first);
        QVERIFY(QTest::qWaitForWindowActive(w));
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(focus(), first);
        QStringList seen;
        for (int i = 0; i < walk.size(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            seen << nameOf(focus());
        }
        QCOMPARE(seen, walk);
    }

    // "&löschen" on its key deletes the row the fields show, after the field is left.
    void deleteOnItsAccessKey() {
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        main().tabs()->setCurrentIndex(0);
        main().new_point_row();
        main().new_point_row();
        QCOMPARE(main().workingView()->count(), 2);
        QCOMPARE(focus(), child(&main(), "nr"));
        QTest::keyClick(focus(), Qt::Key_L, Qt::AltModifier);
        QCOMPARE(main().workingView()->count(), 1);
        QCOMPARE(focus(), child(&main(), "loeschen"));
    }

    // The 3D view's menus open on their access keys, and an entry's key acts in its menu.
    void viewMenusOpenOnTheirKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("&Datei") << int(Qt::Key_D) << "&Datei";
        QTest::newRow("&Werkzeuge") << int(Qt::Key_W) << "&Werkzeuge";
        QTest::newRow("&Maschine") << int(Qt::Key_M) << "&Maschine";
    }
    void viewMenusOpenOnTheirKeys() {
        QFETCH(int, key);
        QFETCH(QString, menu);
        engine::Form1& view = m_windows->showView();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(focus(), Qt::Key(key), Qt::AltModifier);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(popup->title(), menu);
        QTest::keyClick(popup, Qt::Key_Escape);
    }
    void viewAngleDialogThroughTheKeyboard() {
        engine::Form1& view = m_windows->showView();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(focus(), Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_B); // "&Betrachtung"
        QTRY_VERIFY(view.rotateDialog()->isVisible());
    }

    // Enter presses a window's default button from its fields; Escape does what its close box
    // does. The main window keeps its guard: Escape does not end the program.
    void enterPressesTheDefaultButton() {
        // frm_Rotate: "OK" turns the view further and hides the dialog.
        engine::Form1& view = m_windows->showView();
        const double accX = m_windows->engine().view.acc_x;
        view.actionViewAngles()->trigger();
        engine::frm_Rotate* rotate = view.rotateDialog();
        QVERIFY(QTest::qWaitForWindowActive(rotate));
        rotate->Rot_x()->setFocus();
        rotate->Rot_x()->setText(QStringLiteral("10"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QVERIFY(!rotate->isVisible());
        QCOMPARE(m_windows->engine().view.acc_x, accX + 10);

        // maschine: "OK" hides the window and shows the view; the typed corner is kept.
        workshop::maschine& machines = m_windows->showMachineWindow();
        QVERIFY(QTest::qWaitForWindowActive(&machines));
        machines.neu();
        for (int k = 1; k <= 8; ++k) // a whole box: "OK" refuses a machine with a corner empty
            for (const char* axis : {"x", "y", "z"})
                QVERIFY(machines.view()->setValue(QStringLiteral("p%1%2").arg(k).arg(axis), 0.0));
        QSignalSpy ok(&machines, &workshop::maschine::okPressed);
        machines.cornerField(1, 0)->setFocus();
        machines.cornerField(1, 0)->selectAll();
        QTest::keyClicks(focus(), QStringLiteral("12,5"));
        QTest::keyClick(focus(), Qt::Key_Enter);
        QCOMPARE(ok.count(), 1);
        QVERIFY(!machines.isVisible());
        QCOMPARE(machines.view()->value(QStringLiteral("p1x")).toDouble(), 12.5);

        // Einstellung: Enter after the piece's data is "START", after the measures "Korrektur".
        workshop::Einstellung& calibration = m_windows->showCalibration();
        QVERIFY(QTest::qWaitForWindowActive(&calibration));
        m_dialogs->calls.clear();
        const std::pair<QLineEdit*, const char*> piece[] = {{calibration.am(), "1000"},
                                                            {calibration.d(), "20"},
                                                            {calibration.r(), "50"},
                                                            {calibration.sb(), "300"}};
        for (const auto& [field, text] : piece)
            field->setText(QLatin1String(text));
        calibration.sb()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(calibration.sm1()->text(), QStringLiteral("360"));
        QCOMPARE(calibration.sm2()->text(), QStringLiteral("681,5"));
        QVERIFY(m_dialogs->calls.isEmpty());
        calibration.im1()->setText(QStringLiteral("362"));
        calibration.im2()->setFocus();
        QTest::keyClicks(focus(), QStringLiteral("690"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(m_dialogs->told().size(), 1);
        QCOMPARE(main().document().radiusText(), QStringLiteral("52"));
        QCOMPARE(main().document().stretchText(), QStringLiteral("1,47"));

        // Auftrag: Enter in the name is "speichern".
        workshop::Auftrag& jobs = m_windows->showJobs();
        QVERIFY(QTest::qWaitForWindowActive(&jobs));
        QPointer<workshop::Auftrag> alive(&jobs);
        jobs.tname()->setFocus();
        QTest::keyClicks(focus(), QStringLiteral("4711"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(main().document().jobNumber(), QStringLiteral("4711"));
        QTRY_VERIFY(!alive);
    }

    void escapeClosesAsTheCloseBoxDoes() {
        // The main window stays: its close box would end the program.
        QTest::keyClick(main().tabs()->tabBar(), Qt::Key_Escape);
        QVERIFY(main().isVisible());

        // The view angles are not applied on Escape.
        engine::Form1& view = m_windows->showView();
        const double accX = m_windows->engine().view.acc_x;
        view.actionViewAngles()->trigger();
        engine::frm_Rotate* rotate = view.rotateDialog();
        QVERIFY(QTest::qWaitForWindowActive(rotate));
        rotate->Rot_x()->setText(QStringLiteral("10"));
        rotate->Rot_x()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Escape);
        QVERIFY(!rotate->isVisible());
        QCOMPARE(m_windows->engine().view.acc_x, accX);

        // The machine window goes away with its title bar's checks: the edited row is stored.
        workshop::maschine* machines = &m_windows->showMachineWindow();
        QVERIFY(QTest::qWaitForWindowActive(machines));
        machines->neu();
        machines->cornerField(2, 1)->setFocus();
        QTest::keyClicks(focus(), QStringLiteral("-1234,56"));
        QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_VERIFY(!m_windows->machineWindow());
        db::Cursor stored(m_db.get());
        QVERIFY(stored.setTable(QStringLiteral("Maschine")));
        QCOMPARE(stored.count(), 1);
        QCOMPARE(stored.value(QStringLiteral("p2y")).toDouble(), -1234.56);

        // The calibration window closes as "ZURÜCK": nothing reaches the main window.
        workshop::Einstellung& calibration = m_windows->showCalibration();
        QVERIFY(QTest::qWaitForWindowActive(&calibration));
        calibration.im1()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_VERIFY(!m_windows->calibrationWindow());
        QCOMPARE(main().document().radiusText(), QStringLiteral("0"));

        // The job window closes as "zurück", nothing saved.
        workshop::Auftrag& jobs = m_windows->showJobs();
        QVERIFY(QTest::qWaitForWindowActive(&jobs));
        jobs.tname()->setText(QStringLiteral("4712"));
        jobs.tname()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Escape);
        QTRY_VERIFY(!m_windows->jobs());
        QCOMPARE(main().document().jobNumber(), QStringLiteral("KESTRALUX"));

        // The worksheet preview closes (a computed row, so that there is a sheet to show).
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, mzb) VALUES (1, 10)")));
        QVERIFY(main().workingView()->requery());
        workshop::WorksheetPreview* preview = m_windows->showWorksheet();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowActive(preview));
        QTest::keyClick(focus() ? focus() : preview, Qt::Key_Escape);
        QVERIFY(!preview->isVisible());

        // The 3D view hides, as "Ende" does, and the main window comes back.
        m_windows->showView();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        m_windows->stepper()->bno()->setFocus();
        QTest::keyClick(focus(), Qt::Key_Escape);
        QVERIFY(!view.isVisible());
        QVERIFY(main().isVisible());
    }

    // The progress window of a save has no close box: Escape asks the abort question.
    void escapeAsksToAbortTheSave_data() {
        QTest::addColumn<bool>("answer"); // true: "OK"
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void escapeAsksToAbortTheSave() {
        QFETCH(bool, answer);
        engine::Form1& view = m_windows->showView();
        engine::frm_Progress* progress = view.fileCommands()->progressWindow();
        progress->start();
        m_dialogs->answers << answer;
        QTest::keyClick(progress, Qt::Key_Escape);
        QCOMPARE(m_dialogs->asked(), QStringList{QStringLiteral("Abort File Save?")});
        QCOMPARE(progress->save_cancelled(), answer);
    }
};

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
