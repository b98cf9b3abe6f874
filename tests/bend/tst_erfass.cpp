// The main window on the offscreen platform over a real database: start-up, entry rules, rows,
// notes, new job, end, a damaged database, and whole jobs typed through the keyboard.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/Keys.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <memory>

using bend::Erfass;
using support::altKey;
using support::click;
using support::columnTexts;
using support::focus;
using support::tab;
using support::type;

// Drives a real Erfass window with simulated clicks and keys and checks the outcome in the
// controls, in the JobDocument behind them and in the database read back by SQL. Each test
// function, and each data row of one, gets a fresh database from init(), opens its window with
// openWindow and is taken down by cleanup(). Leaving a field is what completes an entry, so the
// typing helpers differ in whether they leave it. m_dialogs outlasts cleanup(), so tests that
// count messages first reset it or clear its calls.
class TstErfass : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    // Members are destroyed in reverse order, so the declarations run from what is used to what
    // uses it: database, document, dialogs, window.
    std::unique_ptr<bend::JobDocument> m_job;
    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<Erfass> m_w;

    // Name and type must both match; T defaults to QLineEdit because that is the control asked for
    // by name alone. A missing control ends the whole run through qFatal, since a QVERIFY cannot
    // return from a function that yields a value and a null pointer would crash in the caller.
    template <class T = QLineEdit> T* child(const char* name) const {
        T* widget = m_w->findChild<T*>(QLatin1String(name));
        if (!widget) qFatal("the window has no control named %s", name);
        return widget;
    }

    // The database may be null or unopened, which the damaged database test uses. A QVERIFY that
    // fails here returns from this helper only: the test is marked as failed, but its caller still
    // runs on.
    void openWindow(db::Database* database) {
        m_w.reset(); // the window goes before the document it works on
        m_job = std::make_unique<bend::JobDocument>(database);
        m_w = std::make_unique<Erfass>(*m_job, m_dialogs);
        m_w->show();
        m_w->activateWindow();
        // Key events go to the widget that has the focus, and the window has none to offer before
        // it is active. Hence the activation, and the wait for it, before any test types.
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    // Clicks the tab itself instead of setting the index, so the field being edited and the window
    // see the same events as with a user.
    void showTab(int index) {
        QTabBar* bar = m_w->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(m_w->tabs()->currentIndex(), index);
    }
    // Clicks the centre of an entry of the menu bar, so it suits entries that act when chosen and
    // have no menu of their own. The events are processed afterwards so that whatever the choice
    // posted has happened before the caller checks.
    void chooseMenu(const char* name) {
        QMenuBar* bar = m_w->menuBar();
        auto* action = bar->findChild<QAction*>(QLatin1String(name));
        QVERIFY(action);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        QCoreApplication::processEvents();
    }
    // Whether a field shows its text whole: moving the text cursor from one end to the other
    // then scrolls nothing, so the cursor moves by the text's full width.
    static int cursorX(QLineEdit* edit) {
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    }
    // A text wider than the field scrolls as the cursor goes to its end, so the cursor travels
    // less than the text's advance and the comparison fails. The repaints settle the scroll offset
    // before each reading of the cursor.
    static bool showsWholeText(QLineEdit* edit) {
        edit->setCursorPosition(0);
        edit->repaint();
        const int start = cursorX(edit);
        edit->end(false);
        edit->repaint();
        return cursorX(edit) - start == edit->fontMetrics().horizontalAdvance(edit->text());
    }

    // One point through "&neu" and the keyboard: number, then X, Y, Z, each left with Tab.
    void typePoint(const QString& nr, const QString& x, const QString& y, const QString& z) {
        click(child<QPushButton>("neu"));
        // If the focus were elsewhere, the four texts would silently go into the wrong fields, so
        // this is checked before anything is typed.
        QCOMPARE(focus(), child("nr"));
        for (const QString& text : {nr, x, y, z}) {
            type(text);
            tab();
        }
    }

  private slots:
    // Set once for all tests: the typed texts and the expected field texts use the decimal comma,
    // as in "2,5".
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() { QVERIFY(m_db.make()); }

    // The window works on the document and the document on the database, so they go in that order.
    // The next init() then makes its database with nothing still holding the old one.
    void cleanup() {
        m_w.reset();
        m_job.reset();
        m_db.reset();
    }

    void layoutShowsTheGivenTexts() {
        openWindow(m_db.get());
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Torvelin - Engine"));
        QCOMPARE(m_w->size(), QSize(527, 524));
        // Equal minimum and maximum sizes are what fix the window's size; the missing minimise and
        // maximise buttons go with it.
        QCOMPARE(m_w->minimumSize(), m_w->maximumSize());
        QVERIFY(
            !(m_w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        QStringList menus;
        for (QAction* action : m_w->menuBar()->actions()) {
            // items that act when chosen, but for the one menu of steps taken back
            QCOMPARE(action->menu() != nullptr, action->text() == QStringLiteral("Bearbeiten"));
            menus << action->text();
        }
        QCOMPARE(menus, (QStringList{"Datei", "Druck", "3-D Ansicht", "neuer Auftrag", "ENDE",
                                     "Bearbeiten"}));

        QStringList tabs;
        for (int i = 0; i < m_w->tabs()->count(); ++i)
            tabs << m_w->tabs()->tabText(i);
        QCOMPARE(tabs, (QStringList{"&Koordinaten", "&Rohrdaten", "Biegeda&ten", "Y-B-C"}));
        // The tube data tab is the one in front at start, so tests that type a radius straight
        // away need no showTab.
        QCOMPARE(m_w->tabs()->currentIndex(), 1);

        // The position of a caption is also the column index that columnTexts takes in the other
        // tests: in the coordinates grid 2 is "X abs.", in the bending grid 1 is "Markierung".
        const auto captions = [](QTableView* grid) { return support::captions(grid->model()); };
        QCOMPARE(captions(child<QTableView>("gridKoordinaten")),
                 (QStringList{"Nr", "X inkr.", "X abs.", "Y inkr.", "Y abs.", "Z inkr.", "Z abs.",
                              "Länge"}));
        QCOMPARE(
            captions(child<QTableView>("gridBiegedaten")),
            (QStringList{"Nr", "Markierung", "Vorschub", "Biegung", "Rotation", "Rotation abs."}));
        QCOMPARE(captions(child<QTableView>("gridYBC")),
                 (QStringList{"Nr", "Länge", "Biegewinkel", "Verdrehwinkel"}));

        QCOMPARE(child<QPlainTextEdit>("info")->toolTip(),
                 QStringLiteral("geben Sie hier weitere Info's zu diesem Auftrag ein!"));
        QVERIFY(child<QPushButton>("berechnen_ybc")->font().bold());
        QVERIFY(child("auftragnr")->isReadOnly());
        QStringList labels;
        for (QLabel* l : m_w->findChildren<QLabel*>())
            labels << l->text();
        for (const char* text :
             {"Auftrags-Nr.:", "Biegung-Nr.", "Biegung X", "inkremental", "absolut",
              "Biegeradius mm.:", "Rohrdurchm. mm.:", "Materialstreckung in %",
              "Infos zu diesem Auftrag:", "Nr.", "Länge mm.:", "Rotation °:", "Biegung °:"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    }

    // The rows are inserted before the window opens, so they stand for what an earlier session
    // left in the working table.
    void startUpEmptiesLeftoverRows() {
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, X) values (1, 100), (2, 50)"));
        openWindow(m_db.get());

        // Checked in the file as well as in the view, because an emptied view alone could still
        // leave the rows stored.
        QCOMPARE(support::rowCount(*m_db, "Koordinaten"), 0);
        QCOMPARE(m_w->workingView()->count(), 0);
        QCOMPARE(m_w->document().jobNumber(), QStringLiteral("KESTRALUX"));
        QCOMPARE(child("auftragnr")->text(), QStringLiteral("KESTRALUX"));
        for (const char* field : {"r", "d", "msp"})
            QCOMPARE(child(field)->text(), QStringLiteral("0"));
        for (const char* field : {"bx", "by", "bz", "bxa", "bya", "bza"})
            QCOMPARE(child(field)->text(), QStringLiteral("0"));
        // 0.1 is the value held while no rows have been computed; the three-point job computed
        // further down ends with 2.5.
        QCOMPARE(m_w->document().fakt(), 0.1);
        QCOMPARE(m_w->document().runningAbs(), (std::array<double, 3>{0, 0, 0}));
        // The radius starts as "0", and calibration is offered only for a radius above zero.
        QVERIFY(!child<QPushButton>("kalibrieren")->isEnabled());
        QCOMPARE(m_w->jobView()->count(), 1); // the job view sits on the first Rohrdaten row
    }

    void incrementalXGivesProvisionalAbsoluteAndSketchOffsets() {
        openWindow(m_db.get());
        showTab(0);

        typePoint("1", "100", "0", "0");
        // The absolute is shown on leaving the field, without "berechnen": 0 + 100 for the first
        // point.
        QCOMPARE(child("bxa")->text(), QStringLiteral("100"));
        // Stored at once on leaving bx, before the row is left.
        QCOMPARE(support::column(*m_db, "select XX from Koordinaten"), QVariantList{-35.36});
        // The two offsets have the step's size times about 0.3536, rounded to two decimals, with
        // opposite signs: 100 gives -35.36 and 35.36, and the 50 of the second point gives 17.68.
        QCOMPARE(support::column(*m_db, "select XY from Koordinaten"), QVariantList{35.36});
        QCOMPARE(support::column(*m_db, "select X from Koordinaten"), QVariantList{100.0});

        typePoint("2", "50", "0", "0");
        // The second step is added to where the first one ended, 100 + 50.
        QCOMPARE(child("bxa")->text(), QStringLiteral("150"));
        QCOMPARE(m_w->document().runningAbs()[0], 150.0);

        // A step left as "0" keeps the offsets "&neu" gave and still shows the running X.
        typePoint("3", "0", "2,5", "0");
        QCOMPARE(child("bxa")->text(), QStringLiteral("150"));
        QCOMPARE(child("bya")->text(), QStringLiteral("2,5"));
        // Row 3 is still the current row; update() writes it so that the queries by number find
        // it.
        m_w->workingView()->update();
        QCOMPARE(support::column(*m_db, "select XX from Koordinaten where Nr = 3"),
                 QVariantList{0.0});
        QCOMPARE(support::column(*m_db, "select XY from Koordinaten where Nr = 2"),
                 QVariantList{17.68});

        // The grid shows the typed rows with their provisional absolutes, in the locale.
        auto* grid = child<QTableView>("gridKoordinaten");
        QCOMPARE(columnTexts(grid, 2), (QStringList{"100", "150", "150"}));
        QCOMPARE(columnTexts(grid, 4), (QStringList{"0", "0", "2,5"}));
    }

    // Before any row, the absolute field shows where the steps typed lead; leaving the same
    // step twice shows the same place, not the step added twice.
    void stepsWithoutARowShowWhereTheyLead() {
        openWindow(m_db.get());
        showTab(0);
        // The second visit types the same 100 again. Were the step added to what is already shown,
        // the field would read 200.
        for (int visit = 0; visit < 2; ++visit) {
            click(child("bx"));
            type("100");
            tab();
            QCOMPARE(child("bxa")->text(), QStringLiteral("100"));
        }
        type("2,5"); // into Y, which the Tab reached
        tab();
        QCOMPARE(child("bya")->text(), QStringLiteral("2,5"));
        QCOMPARE(child("bxa")->text(), QStringLiteral("100"));
        // Typing into the fields must not create a row by itself; that is left to "neu".
        QCOMPARE(m_w->workingView()->count(), 0);
    }

    // The last column says whether "absolut" has to be ticked first, because bxa and bya are
    // disabled during incremental entry and could not be clicked into.
    void emptiedCoordinateFieldBecomesZero_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("bx") << "bx"
                            << "X" << false;
        QTest::newRow("bz") << "bz"
                            << "Z" << false;
        QTest::newRow("bxa") << "bxa"
                             << "XA" << true;
        QTest::newRow("bya") << "bya"
                             << "YA" << true;
    }
    void emptiedCoordinateFieldBecomesZero() {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(bool, absolute);
        openWindow(m_db.get());
        showTab(0);
        if (absolute) click(child<QCheckBox>("absolut"));
        // A row is needed here, since the test follows the typed value into a column of the
        // current row.
        click(child<QPushButton>("neu"));

        QLineEdit* edit = child(field.toLatin1().constData());
        click(edit);
        QCOMPARE(focus(), edit);
        type("7"); // the entry selected the whole text, so this replaces it
        QCOMPARE(edit->text(), QStringLiteral("7"));
        // The row follows each keystroke, so the 7 is there before the field is left.
        QCOMPARE(m_w->workingView()->value(column).toDouble(), 7.0);
        // A single Backspace is enough because the 7 is the whole text. The field may stand empty
        // while it has the focus and gets its "0" only on being left.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
        tab();
        QCOMPARE(edit->text(), QStringLiteral("0"));
        QCOMPARE(m_w->workingView()->value(column), QVariant(0.0));
    }

    void entryModeSwitchesBothWays() {
        openWindow(m_db.get());
        showTab(0);
        // Both lists are in the order X, Y, Z, which is also the order the Tab key is expected to
        // follow.
        const QList<QLineEdit*> inc{child("bx"), child("by"), child("bz")};
        const QList<QLineEdit*> abs{child("bxa"), child("bya"), child("bza")};
        auto* box = child<QCheckBox>("absolut");
        QCOMPARE(support::column(*m_db, "select Absolut from Rohrdaten").value(0).toBool(), false);

        // Entry starts out incremental, so the first click turns the absolute mode on and the
        // second turns it off again.
        for (const bool absolute : {true, false}) {
            click(box);
            QCOMPARE(box->isChecked(), absolute);
            // The mode is part of the tube data row and is written with the click, without any
            // further command.
            QCOMPARE(support::column(*m_db, "select Absolut from Rohrdaten").value(0).toBool(),
                     absolute);
            for (QLineEdit* e : inc)
                QCOMPARE(e->isEnabled(), !absolute);
            for (QLineEdit* e : abs)
                QCOMPARE(e->isEnabled(), absolute);
            click(child<QPushButton>("neu"));
            QCOMPARE(focus(), child("nr"));
            // From the number field Tab has to pass over the three disabled fields and reach the
            // first one of the mode in force.
            tab();
            QCOMPARE(focus(), absolute ? abs[0] : inc[0]);
            tab();
            QCOMPARE(focus(), absolute ? abs[1] : inc[1]);
        }
    }

    // After a deletion the view stands on the first row, not on the neighbour of the deleted one;
    // after the last deletion there is no current row at all.
    void deleteMovesToFirstRowAndLastRowLeavesNone() {
        openWindow(m_db.get());
        showTab(0);
        typePoint("1", "100", "0", "0");
        typePoint("2", "0", "100", "0");
        typePoint("3", "0", "0", "100");
        // Index 1 is the second row, so a middle row is deleted. Going back to position 0 can then
        // be told from staying where the view was.
        support::clickRow(child<QTableView>("gridKoordinaten"), 1);
        QCOMPARE(child("nr")->text(), QStringLiteral("2"));

        click(child<QPushButton>("loeschen"));
        QCOMPARE(support::column(*m_db, "select Nr from Koordinaten order by Nr"),
                 (QVariantList{1.0, 3.0}));
        QCOMPARE(m_w->workingView()->position(), 0);
        QCOMPARE(child("nr")->text(), QStringLiteral("1"));

        showTab(3); // "löschen" of the Y-B-C tab does the same
        click(child<QPushButton>("loeschen_ybc"));
        // Two rows are left, numbers 1 and 3, and the first click leaves the view on a current
        // row, so the second click needs no new selection.
        click(child<QPushButton>("loeschen_ybc"));
        QCOMPARE(support::rowCount(*m_db, "Koordinaten"), 0);
        QCOMPARE(m_w->workingView()->count(), 0);
        QVERIFY(!m_w->workingView()->hasCurrent());
        // Without a current row the fields are empty. They do not show "0", which would look like
        // a point that exists.
        for (const char* field : {"nr", "bx", "bya", "nr_ybc", "l_ybc"})
            QCOMPARE(child(field)->text(), QString());
        QCOMPARE(child<QTableView>("gridYBC")->model()->rowCount(), 0);

        click(child<QPushButton>("loeschen_ybc")); // nothing left: nothing happens
        QCOMPARE(m_w->workingView()->count(), 0);
    }

    // "&?" follows the radius as it is typed: the first click after typing reaches it, and
    // leaving the field changes nothing further.
    void calibrationButtonFollowsTypedRadius_data() {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("50") << "50" << true;
        QTest::newRow("0,5") << "0,5" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void calibrationButtonFollowsTypedRadius() {
        QFETCH(QString, radius);
        QFETCH(bool, enabled);
        openWindow(m_db.get());
        auto* calibrate = child<QPushButton>("kalibrieren");
        QSignalSpy requested(m_w.get(), &Erfass::calibrationRequested);
        QVERIFY(!calibrate->isEnabled());

        // The radius field has the focus from the start, so clicking it at once would not count as
        // entering it. Going through the diameter first makes the next click a real entry, which
        // selects the text.
        click(child("d"));
        click(child("r")); // entering by a click selects the whole text too
        // Needed for the data row with an empty radius: typing nothing would otherwise leave the
        // initial "0" in place.
        QTest::keyClick(focus(), Qt::Key_Backspace);
        type(radius);
        QCOMPARE(calibrate->isEnabled(), enabled);
        // The document takes the raw text with each key, even "abc"; whether it is a number is
        // judged separately.
        QCOMPARE(m_w->document().radiusText(), radius);

        click(calibrate); // straight from the field, without leaving it first
        // A click on the disabled button emits nothing, so the count also shows that the button's
        // state really decides.
        QCOMPARE(requested.count(), enabled ? 1 : 0);
        tab();
        QCOMPARE(calibrate->isEnabled(), enabled);
    }

    void notesAreThoseOfTheFirstRow() {
        openWindow(m_db.get());
        auto* info = child<QPlainTextEdit>("info");
        showTab(2);
        click(info); // an empty view: nothing to move to, nothing stored
        type("vorab");
        // With no row there is nowhere to keep the text, and leaving the notes must not create a
        // row for it.
        showTab(0); // leaves the notes
        QCOMPARE(m_w->workingView()->count(), 0);

        typePoint("2", "0", "100", "0");
        typePoint("3", "0", "0", "100");
        typePoint("1", "100", "0", "0");
        support::clickRow(child<QTableView>("gridKoordinaten"), 1); // rows stand as typed: 2, 3, 1
        // In the order typed, position 1 holds number 3. The view therefore stands on neither the
        // first position nor the lowest number when the notes are entered later.
        QCOMPARE(child("nr")->text(), QStringLiteral("3"));
        showTab(2); // switching tabs by a click does not enter the notes
        auto* grid = child<QTableView>("gridBiegedaten");
        QCOMPARE(m_w->workingView()->position(), 1);
        QCOMPARE(grid->selectionModel()->currentIndex().row(), 1);

        // Entering the notes sorts the rows by number and goes to the first, so the view moves
        // from number 3 to number 1 and the grid reads 1, 2, 3.
        click(info);
        QCOMPARE(m_w->workingView()->position(), 0);
        QCOMPARE(child("nr")->text(), QStringLiteral("1"));
        QCOMPARE(grid->selectionModel()->currentIndex().row(), 0);
        QCOMPARE(columnTexts(grid, 0), (QStringList{"1", "2", "3"}));

        type("Kunde Meier");
        tab(); // leaving stores the row at once
        QCOMPARE(support::column(*m_db, "select notizen from Koordinaten where Nr = 1"),
                 QVariantList{QStringLiteral("Kunde Meier")});
        // The count shows that the text went into one row only and that the "vorab" typed earlier
        // was not carried into any row.
        QCOMPARE(
            support::column(*m_db, "select count(*) from Koordinaten where notizen is not null"),
            QVariantList{1});
    }

    // Sets up the state of an opened job by hand: two rows, copied into a table of their own, with
    // the working view pointed at that table. A new job must then empty the working table and
    // leave the opened one alone.
    void newJobLeavesTheOpenedJobsTable() {
        openWindow(m_db.get());
        db::Cursor* view = m_w->workingView();
        for (int nr = 1; nr <= 2; ++nr) {
            QVERIFY(view->addNew());
            QVERIFY(view->setValue("Nr", nr));
            QVERIFY(view->update());
        }
        QVERIFY(m_db->copyTable("Koordinaten", "Auftrag1"));
        // From here on the view works on Auftrag1. Emptying whatever table the view happens to be
        // on would delete the stored job, which the row count of 2 below would reveal.
        QVERIFY(view->setTable("Auftrag1"));
        m_w->document().setJobNumber("Auftrag1");
        m_w->document().setTubeData("50", "20", "2");

        chooseMenu("menuNeuerAuftrag");
        QCOMPARE(support::rowCount(*m_db, "Auftrag1"), 2);
        QCOMPARE(support::rowCount(*m_db, "Koordinaten"), 0);
        // The name is compared in lower case, so the spelling the cursor reports does not matter.
        QCOMPARE(view->table().toLower(), QStringLiteral("koordinaten"));
        QCOMPARE(view->count(), 0);
        QCOMPARE(m_w->document().jobNumber(), QStringLiteral("KESTRALUX"));
        // The next job is bent from the same tube: its data stay, and no "0" waits to be
        // refused by the next "berechnen".
        QCOMPARE(m_w->document().radiusText(), QStringLiteral("50"));
        QCOMPARE(m_w->document().diameterText(), QStringLiteral("20"));
        QCOMPARE(m_w->document().stretchText(), QStringLiteral("2"));
        QCOMPARE(child("r")->text(), QStringLiteral("50"));
    }

    // Nothing is connected to these signals but the spies, so the test covers only that the window
    // passes each choice on. The view entry is chosen twice to show that every choice counts and
    // not just the first.
    void menusAndCalibrationAreHandedOn() {
        openWindow(m_db.get());
        QSignalSpy file(m_w.get(), &Erfass::fileRequested);
        QSignalSpy print(m_w.get(), &Erfass::printRequested);
        QSignalSpy view(m_w.get(), &Erfass::viewRequested);
        chooseMenu("menuDatei");
        chooseMenu("menuDruck");
        chooseMenu("menuAnsicht");
        chooseMenu("menuAnsicht");
        QCOMPARE(file.count(), 1);
        QCOMPARE(print.count(), 1);
        QCOMPARE(view.count(), 2);
    }

    void endingClosesEveryWindow_data() {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("ENDE") << true;
        QTest::newRow("closing the window") << false;
    }
    void endingClosesEveryWindow() {
        QFETCH(bool, viaMenu);
        openWindow(m_db.get());
        // A top-level window without a parent is not closed along with the main window by Qt's
        // ownership, so its disappearance shows that ending reaches the other windows too.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        if (viaMenu)
            chooseMenu("menuEnde");
        else
            QVERIFY(m_w->close());
        QVERIFY(!m_w->isVisible());
        QVERIFY(!other.isVisible());
        // No field holds invalid text here, so the program has to end without asking anything.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Kind 0 is a path where nothing exists, kind 1 a file of plain text, kind 2 a null pointer in
    // place of a database. The function branches on these numbers.
    void damagedDatabaseGivesEmptyViewsQuietly_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("missing file") << 0;
        QTest::newRow("not a database") << 1;
        QTest::newRow("no database given") << 2;
    }
    void damagedDatabaseGivesEmptyViewsQuietly() {
        QFETCH(int, kind);
        // The path lies in a subfolder of its own, away from the valid database that init() made,
        // and that folder exists only for kind 1.
        const QString path = m_db.filePath("other/Torvelin.mdb");
        // Twenty bytes repeated 200 times give a file of 4000 bytes, so it is neither empty nor
        // tiny when the open is tried.
        const QByteArray garbage = QByteArray("this is no database\n").repeated(200);
        db::Database database;
        if (kind == 1) {
            QVERIFY(QDir(m_db.folder()).mkpath("other"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
            file.close();
        }
        // The result is not looked at, because the window has to cope with a database that did not
        // open. ExistingOnly keeps the open from creating the missing file, which is checked at
        // the end for kind 0.
        if (kind != 2) database.open(path, db::Database::OpenMode::ExistingOnly);
        openWindow(kind == 2 ? nullptr : &database);

        QCOMPARE(m_w->workingView()->count(), 0);
        QCOMPARE(m_w->jobView()->count(), 0);
        QCOMPARE(m_w->document().jobNumber(), QStringLiteral("KESTRALUX"));
        // A tube that can be bent, so that "berechnen" has nothing to say about the tube data.
        support::typeAndLeave(child("r"), "50");
        support::typeAndLeave(child("d"), "20");

        showTab(0);
        typePoint("1", "100", "0", "0");
        QCOMPARE(child("bxa")->text(), QStringLiteral("100")); // the fields still work
        // From here each command of the window is run once with no table behind it. What counts is
        // that all of them come back without a dialog, a row or a change of fakt.
        click(child<QCheckBox>("absolut"));
        click(child<QPushButton>("berechnen"));
        click(child<QPushButton>("loeschen"));
        showTab(3);
        click(child<QPushButton>("neu_ybc"));
        click(child<QPushButton>("berechnen_ybc"));
        click(child<QPushButton>("loeschen_ybc"));
        showTab(2);
        click(child<QPlainTextEdit>("info"));
        type("x");
        tab();
        chooseMenu("menuNeuerAuftrag");

        QCOMPARE(m_w->workingView()->count(), 0);
        QCOMPARE(m_w->document().fakt(), 0.1);
        QVERIFY(!QApplication::activeModalWidget());
        // activeModalWidget() finds modal dialogs only, so the top-level widgets are searched as
        // well for a message box that is merely shown.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox*>(top) || !top->isVisible());
        // m_dialogs is not reset in this test, so the list is empty only if the tests run before
        // it opened no dialog either.
        QVERIFY(m_dialogs.calls.isEmpty());
        if (kind == 0) QVERIFY(!QFile::exists(path));
        if (kind == 1) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The foreign file must come through byte for byte: failing to read it as a database
            // is no reason to write to it.
            QCOMPARE(file.readAll(), garbage);
        }
    }

    // A whole job through the keyboard alone: tube data, points out of order, "&berechnen".
    void bendingTableThroughTheKeyboard() {
        openWindow(m_db.get());
        // The test starts typing without a click, so it depends on the radius field having the
        // focus when the window opens.
        QCOMPARE(focus(), child("r"));
        type("50");
        tab();
        type("20");
        tab();

        altKey(Qt::Key_K);
        QCOMPARE(m_w->tabs()->currentIndex(), 0);
        // The numbers are typed as 3, 1, 2, so a table that came out in the order of typing would
        // fail the checks below.
        const QStringList points[3] = {
            {"3", "0", "0", "100"}, {"1", "100", "0", "0"}, {"2", "0", "100", "0"}};
        db::Cursor* view = m_w->workingView();
        for (const QStringList& p : points) {
            const int rows = view->count();
            altKey(Qt::Key_N);
            QCOMPARE(view->count(), rows + 1); // a button pressed by its key clicks at once
            QCOMPARE(focus(), child("nr"));
            for (const QString& text : p) {
                type(text);
                tab();
            }
        }
        altKey(Qt::Key_B);
        QCOMPARE(m_w->document().fakt(), 2.5);
        QCOMPARE(m_w->document().maxLength(), 100.0);
        // The running position ends at the last point in order of number, with one step of 100
        // along each axis.
        QCOMPARE(m_w->document().runningAbs(), (std::array<double, 3>{100, 100, 100}));

        QCOMPARE(view->position(), 0);
        QList<double> order;
        // Reads the order from the view itself and not through a sorted query, because the
        // computation is expected to leave the rows sorted.
        for (int row = 0; row < view->count(); ++row)
            order << view->valueAt(row, view->columnIndex("Nr")).toDouble();
        QCOMPARE(order, (QList<double>{1, 2, 3}));

        auto* coordinates = child<QTableView>("gridKoordinaten");
        // Along the sorted rows the tube runs 100 in X, then 100 in Y, then 100 in Z; each
        // absolute column keeps its value once its step has been made.
        QCOMPARE(columnTexts(coordinates, 2), (QStringList{"100", "100", "100"}));
        QCOMPARE(columnTexts(coordinates, 4), (QStringList{"0", "100", "100"}));
        QCOMPARE(columnTexts(coordinates, 6), (QStringList{"0", "0", "100"}));
        QCOMPARE(columnTexts(coordinates, 7), (QStringList{"100", "100", "100"}));

        altKey(Qt::Key_T);
        QCOMPARE(m_w->tabs()->currentIndex(), 2);
        auto* bending = child<QTableView>("gridBiegedaten");
        // A 90° bend of radius 50 takes 50 off the straight on either side and has an arc of about
        // 78.5. The first mark is 100 - 50 = 50, the second 50 + 78.5 + 0 = 128.5, the third 128.5
        // + 78.5 + 50 = 257.
        QCOMPARE(columnTexts(bending, 1), (QStringList{"50", "128,5", "257"}));
        // The middle straight loses 50 at both of its ends, so 100 - 50 - 50 leaves a feed of 0;
        // the outer two lose 50 once each.
        QCOMPARE(columnTexts(bending, 2), (QStringList{"50", "0", "50"}));
        // The last point is the tube's end, where nothing is bent, hence the angle of 0.
        QCOMPARE(columnTexts(bending, 3), (QStringList{"90", "90", "0"}));
        QCOMPARE(columnTexts(bending, 5), (QStringList{"0", "90", "90"}));
        QCOMPARE(bending->selectionModel()->currentIndex().row(), 0);
        // The radius used is written into every row, not just the first.
        QCOMPARE(support::column(*m_db, "select biegeradius from Koordinaten"),
                 (QVariantList{50.0, 50.0, 50.0}));
    }

    // Describes the same tube as the test before by length, rotation and bend angle instead of by
    // coordinates, so the marks, feeds and absolute rotations must come out the same.
    void ybcMarksThroughTheKeyboard() {
        openWindow(m_db.get());
        type("50");
        tab();
        type("20");
        tab();
        showTab(3);
        // Typed out of order again. In each row the number is followed by length, rotation and
        // bend angle, so row 1 bends by 90 without turning the tube first.
        const QStringList rows[3] = {
            {"2", "100", "90", "90"}, {"3", "100", "0", "0"}, {"1", "100", "0", "90"}};
        for (const QStringList& r : rows) {
            click(child<QPushButton>("neu_ybc"));
            QCOMPARE(focus(), child("nr_ybc"));
            // A new row starts without a number but with "0" as its length, so the number is the
            // one value that is not filled in beforehand.
            QCOMPARE(child("nr_ybc")->text(), QString());
            QCOMPARE(child("l_ybc")->text(), QStringLiteral("0"));
            for (const QString& text : r) {
                type(text);
                tab();
            }
        }
        click(child<QPushButton>("berechnen_ybc"));
        QCOMPARE(m_w->document().fakt(), 2.5);
        QCOMPARE(columnTexts(child<QTableView>("gridYBC"), 0), (QStringList{"1", "2", "3"}));
        auto* bending = child<QTableView>("gridBiegedaten");
        QCOMPARE(columnTexts(bending, 1), (QStringList{"50", "128,5", "257"}));
        QCOMPARE(columnTexts(bending, 2), (QStringList{"50", "0", "50"}));
        QCOMPARE(columnTexts(bending, 5), (QStringList{"0", "90", "90"}));
    }

    // Alt+N right after a typed X, without Tab: the X belongs to the row it was typed on.
    void accessKeyLeavesTheFieldOnItsOwnRow() {
        openWindow(m_db.get());
        // No Tab follows the radius: the access key of the next tab has to leave the field by
        // itself.
        type("50");
        altKey(Qt::Key_K);
        altKey(Qt::Key_N);
        type("1"); // at once: the new row's number field already has the focus
        tab();
        type("100");
        // The X field still has the focus at this point. It must be left, and its value settled on
        // row 1, before the new row becomes the current one.
        altKey(Qt::Key_N);
        type("2");
        QCOMPARE(child("nr")->text(), QStringLiteral("2"));
        QCOMPARE(m_w->workingView()->position(), 1);
        // Had the field been left only after the row changed, the 100 would show up here on row 2.
        QCOMPARE(child("bx")->text(), QStringLiteral("0"));
        // The 100 went to row 1's XA; the new row starts where row 1 ends.
        QCOMPARE(support::column(*m_db, "select XA from Koordinaten where Nr = 1"),
                 QVariantList{100.0});
        QCOMPARE(child("bxa")->text(), QStringLiteral("100"));
        tab();

        // These offsets are worked out when the X field is left, so they show that leaving really
        // took place on row 1 and not merely that the text was kept.
        QCOMPARE(support::column(*m_db, "select XX from Koordinaten where Nr = 1"),
                 QVariantList{-35.36});
        QCOMPARE(support::column(*m_db, "select XY from Koordinaten where Nr = 1"),
                 QVariantList{35.36});
        QCOMPARE(support::column(*m_db, "select XA from Koordinaten where Nr = 1"),
                 QVariantList{100.0});
        QCOMPARE(m_w->workingView()->value("XX"), QVariant(0.0)); // row 2, still being typed
        // Row 2 has no step yet, so the running position is still the end of row 1.
        QCOMPARE(m_w->document().runningAbs(), (std::array<double, 3>{100, 0, 0}));
    }

    // Alt+B right after the last Z: the Z is left on its own row before the computation.
    void accessKeyComputesAfterTheLastFieldIsLeft() {
        openWindow(m_db.get());
        type("50");
        tab();
        type("20");
        altKey(Qt::Key_K);
        const QStringList points[3] = {
            {"1", "100", "0", "0"}, {"2", "0", "100", "0"}, {"3", "0", "0", "100"}};
        for (const QStringList& p : points) {
            altKey(Qt::Key_N);
            for (const QString& text : p) {
                // Tab goes before every text but the first, so the focus stays in Z after the last
                // one. The addresses are compared, not the texts, because a coordinate can read
                // the same as the number.
                if (&text != &p.first()) tab();
                type(text);
            }
        }
        altKey(Qt::Key_B);
        QCOMPARE(m_w->document().fakt(), 2.5);
        QCOMPARE(m_w->workingView()->position(), 0);
        // The two row changes would write out anything still pending. A Z left too late would then
        // turn up on a row other than 3.
        support::clickRow(child<QTableView>("gridKoordinaten"), 2); // the next row change
        support::clickRow(child<QTableView>("gridKoordinaten"), 0);

        // Only row 3 has a step in Z, so 100 anywhere else means the value was put on the wrong
        // row after the move to the first one.
        QCOMPARE(support::column(*m_db, "select ZA from Koordinaten order by Nr"),
                 (QVariantList{0.0, 0.0, 100.0}));
        QCOMPARE(support::column(*m_db, "select m from Koordinaten order by Nr"),
                 (QVariantList{50.0, 128.5, 257.0}));
        QCOMPARE(child("bza")->text(), QStringLiteral("0"));
    }

    // A check box or "&?" reached by its key acts after the radius field was left.
    void tubeDataAccessKeysLeaveTheRadiusFirst_data() {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("check1");
        QTest::addColumn<bool>("check2");
        QTest::addColumn<bool>("calibrate");
        QTest::addColumn<int>("requests");
        QTest::newRow("Bie&gerichtung") << "50" << int(Qt::Key_G) << true << false << true << 0;
        QTest::newRow("Verdre&hwinkel") << "50" << int(Qt::Key_H) << false << true << true << 0;
        QTest::newRow("&? with 60") << "60" << int(Qt::Key_Question) << false << false << true << 1;
        QTest::newRow("&? with 0") << "0" << int(Qt::Key_Question) << false << false << false << 0;
    }
    void tubeDataAccessKeysLeaveTheRadiusFirst() {
        QFETCH(QString, radius);
        QFETCH(int, key);
        QFETCH(bool, check1);
        QFETCH(bool, check2);
        QFETCH(bool, calibrate);
        QFETCH(int, requests);
        openWindow(m_db.get());
        QSignalSpy requested(m_w.get(), &Erfass::calibrationRequested);
        if (key == Qt::Key_Question) { // "&?" answers only while enabled: a radius first
            type("50");
            tab();
            // Going back with Shift+Tab enters the field anew and so selects its text; the radius
            // typed next replaces the 50 instead of being added to it.
            QTest::keyClick(focus(), Qt::Key_Backtab);
            QCOMPARE(focus(), child("r"));
        }
        type(radius);
        altKey(Qt::Key(key));
        // With "0" the button is disabled while the text is being typed, so its key finds nothing
        // to press and no request is counted.
        QCOMPARE(child<QPushButton>("kalibrieren")->isEnabled(), calibrate);
        QCOMPARE(child<QCheckBox>("Check1")->isChecked(), check1);
        QCOMPARE(child<QCheckBox>("Check2")->isChecked(), check2);
        QCOMPARE(requested.count(), requests);
    }

    // A tab reached by its key leaves the field on its row and keeps the focus on the tabs, as
    // a click on the tab does: the notes field is not entered, the row stays.
    void tabAccessKeysLeaveTheFieldFirst_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("&Rohrdaten") << int(Qt::Key_R) << 1;
        QTest::newRow("Biegeda&ten") << int(Qt::Key_T) << 2;
    }
    void tabAccessKeysLeaveTheFieldFirst() {
        QFETCH(int, key);
        QFETCH(int, index);
        openWindow(m_db.get());
        showTab(0);
        // The first point stays at the origin, so the absolute X of row 2 is its own step, 0 +
        // 100.
        typePoint("1", "0", "0", "0");
        click(child<QPushButton>("neu"));
        type("2");
        tab();
        type("100");
        altKey(Qt::Key(key));
        QCOMPARE(m_w->tabs()->currentIndex(), index);
        // Had the focus gone on into the page, the notes field of the bending tab could have been
        // entered, and entering it moves the view to the first row.
        QCOMPARE(focus(), m_w->tabs()->tabBar());
        QCOMPARE(m_w->workingView()->position(), 1);
        QCOMPARE(support::column(*m_db, "select XX from Koordinaten where Nr = 2"),
                 QVariantList{-35.36});
        QCOMPARE(m_w->workingView()->value("XA").toDouble(), 100.0);
    }

    // A number another row has is refused as its field is left: a German message names it,
    // the field goes back to what it held, and the file keeps one row of that number; the
    // Y-B-C tab's number field the same.
    void duplicatePointNumberIsRefused() {
        // Clears what earlier tests left behind, as the messages are counted from zero here.
        m_dialogs = ScriptedDialogs();
        openWindow(m_db.get());
        showTab(0);
        typePoint("1", "100", "0", "0");
        typePoint("2", "0", "50", "0");
        click(child<QPushButton>("neu"));
        type("2");
        tab();
        QCOMPARE(m_dialogs.told().size(), 1);
        QVERIFY2(m_dialogs.told()[0].startsWith("Die Biegung-Nr. 2 gibt es schon."),
                 qPrintable(m_dialogs.told()[0]));
        // The new row had no number before, so what the field goes back to is an empty text.
        QCOMPARE(child("nr")->text(), QString());
        QVERIFY(m_w->workingView()->update());
        // Read in order of rowid, which is the order of entry. typeof shows that the third row is
        // stored with no number at all, not with a 0 or a text.
        QCOMPARE(support::column(*m_db, "select typeof(Nr) from Koordinaten order by rowid"),
                 (QVariantList{"real", "real", "null"}));

        // A number not yet taken goes through, and the unchanged count of messages shows that the
        // earlier refusal has no after-effect.
        support::typeAndLeave(child("nr"), "3");
        QCOMPARE(m_dialogs.told().size(), 1);
        QVERIFY(m_w->workingView()->update());
        QCOMPARE(support::column(*m_db, "select Nr from Koordinaten order by rowid"),
                 (QVariantList{1.0, 2.0, 3.0}));

        showTab(3);
        click(child<QPushButton>("neu_ybc"));
        type("1");
        tab();
        QCOMPARE(m_dialogs.told().size(), 2);
        QVERIFY(m_dialogs.told()[1].startsWith("Die Biegung-Nr. 1 gibt es schon."));
        QCOMPARE(child("nr_ybc")->text(), QString());
    }

    // The absolute columns follow from the rows as they stand: an edit of one row moves the
    // rows after it at once, a field left again counts once, and after "neuer Auftrag" the
    // first point starts at the origin, not where the last job ended.
    void absolutePositionsFollowTheRows() {
        m_dialogs = ScriptedDialogs();
        openWindow(m_db.get());
        showTab(0);
        typePoint("1", "100", "0", "0");
        typePoint("2", "50", "20", "0");
        // Reads the stored values, so each check covers the file and not only what the fields
        // show.
        const auto absolutes = [this](const char* column) {
            return support::column(
                *m_db, QStringLiteral("select %1 from Koordinaten order by Nr").arg(column));
        };
        QVERIFY(m_w->workingView()->update());
        QCOMPARE(absolutes("XA"), (QVariantList{100.0, 150.0}));
        QCOMPARE(absolutes("YA"), (QVariantList{0.0, 20.0}));

        m_w->workingView()->sortBy(QStringLiteral("Nr"));
        QVERIFY(m_w->workingView()->moveTo(0)); // row 1, as a click into the grid chooses it
        support::typeAndLeave(child("bx"), "40");
        QCOMPARE(child("bxa")->text(), QStringLiteral("40"));
        // Row 1 went from 100 to 40 and row 2 keeps its own step of 50, so its absolute drops from
        // 150 to 90.
        QCOMPARE(absolutes("XA"), (QVariantList{40.0, 90.0})); // before any "&berechnen"

        // Leaves the field a second time with the same text; adding the step again would give 80
        // and 130.
        support::typeAndLeave(child("bx"), "40");
        QCOMPARE(child("bxa")->text(), QStringLiteral("40"));
        QCOMPARE(absolutes("XA"), (QVariantList{40.0, 90.0}));

        chooseMenu("menuNeuerAuftrag");
        showTab(0);
        // With the old job's end still counted, this point would show a larger X than its own step
        // of 30.
        typePoint("1", "30", "0", "0");
        QCOMPARE(child("bxa")->text(), QStringLiteral("30"));
        QVERIFY(m_w->workingView()->update());
        QCOMPARE(absolutes("XA"), (QVariantList{30.0}));
        QVERIFY2(m_dialogs.told().isEmpty(), qPrintable(m_dialogs.told().join('|')));
    }

    // A three-point tube typed and computed, radius 50 and diameter 20; the file as it stands.
    QStringList typeAndComputeTube() {
        support::typeAndLeave(child("r"), "50");
        support::typeAndLeave(child("d"), "20");
        showTab(0);
        typePoint("1", "100", "0", "0");
        typePoint("2", "0", "100", "0");
        typePoint("3", "0", "0", "100");
        click(child<QPushButton>("berechnen"));
        return support::sortedTableRows(*m_db, "Koordinaten");
    }

    // A number field whose text is no number says so at once, and every command that would
    // read it refuses, naming the field, with the file as it was.
    void textThatIsNoNumberStopsEveryCommand_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("radius 5O") << "r" << 1 << "5O"
                                   << "Biegeradius: „5O“ ist keine Zahl.";
        QTest::newRow("stretch 1,5%") << "msp" << 1 << "1,5%"
                                      << "Materialstreckung: „1,5%“ ist keine Zahl.";
        QTest::newRow("a point's X 15O") << "bx" << 0 << "15O"
                                         << "Biegung X inkremental: „15O“ ist keine Zahl.";
        QTest::newRow("a point's number") << "nr" << 0 << "2a"
                                          << "Biegung-Nr.: „2a“ ist keine Zahl.";
        QTest::newRow("a Y-B-C length") << "l_ybc" << 3 << "1OO"
                                        << "Y-B-C Länge: „1OO“ ist keine Zahl.";
    }
    void textThatIsNoNumberStopsEveryCommand() {
        QFETCH(QString, field);
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(QString, line);
        openWindow(m_db.get());
        const QStringList computed = typeAndComputeTube();
        QLineEdit* edit = child(field.toLatin1().constData());
        // The coordinates tab is already in front after the helper, so it is clicked only if the
        // field is on another page.
        if (m_w->tabs()->currentIndex() != tab) showTab(tab);
        // The field is typed into but not left, because the frame and the status line have to
        // appear while it still has the focus.
        support::typeInto(edit, text);
        // At once, while typing: a red frame and the line naming the field.
        QVERIFY(edit->property("notANumber").toBool());
        QVERIFY(edit->styleSheet().contains(QStringLiteral("border")));
        QCOMPARE(m_w->fieldStatus(), line);
        QVERIFY(m_w->statusBar()->isVisible());

        QSignalSpy print(m_w.get(), &Erfass::printRequested);
        QSignalSpy view(m_w.get(), &Erfass::viewRequested);
        QSignalSpy calibration(m_w.get(), &Erfass::calibrationRequested);
        // Drops anything recorded while the tube was set up, so only the refusals are looked at
        // below.
        m_dialogs.calls.clear();
        // The commands are called directly so that neither a click nor a change of tab comes in
        // between. The menu entries after them take the way a user would.
        m_w->compute_bending_table();
        m_w->compute_ybc_marks();
        chooseMenu("menuDruck");
        chooseMenu("menuAnsicht");
        // With no number in the radius field the calibration button is disabled and could give no
        // message, so that step is left out for "r".
        if (field != QLatin1String("r")) {
            showTab(1);
            click(child<QPushButton>("kalibrieren"));
        }
        m_w->new_point_row();
        QCOMPARE(print.count(), 0);
        QCOMPARE(view.count(), 0);
        QCOMPARE(calibration.count(), 0);
        const QStringList told = m_dialogs.told();
        // A lower bound, because the radius case goes through one command fewer than the others.
        QVERIFY(told.size() >= 4);
        for (const QString& message : told)
            QVERIFY2(message.startsWith(line), qPrintable(message));
        // This also covers new_point_row: an added row would change the list.
        QCOMPARE(support::sortedTableRows(*m_db, "Koordinaten"), computed);
        // The calibration step may have moved to the tube data tab, so this shows that a refusal
        // brings the page with the faulty field back to the front.
        QCOMPARE(m_w->tabs()->currentIndex(), tab); // the field is shown again
        QCOMPARE(edit->text(), text);

        // A number again: the frame and the line go, and the commands act.
        support::typeInto(edit, field == QLatin1String("nr") ? "1" : "50");
        QVERIFY(!edit->property("notANumber").toBool());
        QVERIFY(edit->styleSheet().isEmpty());
        QCOMPARE(m_w->fieldStatus(), QString());
        // One command stands for all of them here; the count of 1 also shows that the refused
        // attempt was not carried out late.
        chooseMenu("menuDruck");
        QCOMPARE(print.count(), 1);
    }

    // Ending while a field holds no number asks first: "Nein" keeps the program and the text,
    // "Ja" ends it.
    void endingAsksWhileAFieldHoldsNoNumber() {
        openWindow(m_db.get());
        showTab(0);
        typePoint("1", "100", "0", "0");
        // The field is not left, so the window is asked to end with the text still being edited.
        support::typeInto(child("bx"), "15O");
        // The answers are used up in order: false for the menu entry, true for the close that
        // follows.
        m_dialogs.answers << false << true;
        chooseMenu("menuEnde");
        QVERIFY(m_w->isVisible());
        QCOMPARE(child("bx")->text(), QStringLiteral("15O"));
        QVERIFY(m_w->close()); // the close box asks as well
        QVERIFY(!m_w->isVisible());
        // Two questions mean that neither way of ending goes around the check and that the first
        // "Nein" is not remembered.
        const QStringList asked = m_dialogs.textsOf(ScriptedDialogs::Kind::Ask);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0), QStringLiteral("Biegung X inkremental: „15O“ ist keine Zahl.\n\n"
                                             "Trotzdem beenden?"));
    }

    // A row deleted: the absolute columns of the rows after it follow at once, and again when
    // Strg+Z brings the row back and Strg+Y takes it away once more.
    void deletedRowMovesTheAbsolutesAfterIt() {
        openWindow(m_db.get());
        showTab(0);
        typePoint("1", "100", "0", "0");
        typePoint("2", "0", "100", "0");
        typePoint("3", "0", "0", "100");
        typePoint("4", "100", "0", "0");
        QVERIFY(m_w->workingView()->moveTo(0)); // the last row stored, as a click away does
        const auto absolutes = [this] {
            return support::sortedTableRows(*m_db, QStringLiteral("Koordinaten"));
        };
        // Row 4 is found by its number, because its position changes when the row before it is
        // deleted. A missing row would give an empty list and not a crash.
        const auto lastAbs = [this] {
            return support::rows(*m_db, QStringLiteral("SELECT XA, YA, ZA FROM Koordinaten "
                                                       "WHERE Nr = 4"))
                .value(0);
        };
        // Rows 1 and 4 each step 100 in X, row 2 steps 100 in Y and row 3 steps 100 in Z.
        QCOMPARE(lastAbs(), (QVariantList{200.0, 100.0, 100.0}));
        const QStringList all = absolutes();
        // Position 2 is row 3, the only one with a step in Z, so the deletion must take exactly
        // 100 off the Z of row 4 and leave its X and Y alone.
        QVERIFY(m_w->workingView()->moveTo(2));
        click(child<QPushButton>("loeschen"));
        QCOMPARE(m_w->workingView()->count(), 3);
        QCOMPARE(lastAbs(), (QVariantList{200.0, 100.0, 0.0}));
        const QStringList without = absolutes();
        m_w->document().undoStack()->undo(); // one step: the row and the columns after it
        // The whole rows are compared, so undo has to restore the deleted row and the recomputed
        // columns together.
        QCOMPARE(absolutes(), all);
        m_w->document().undoStack()->redo();
        QCOMPARE(absolutes(), without);
    }

    // A click on another row while a point field holds no number keeps the row and the text
    // and says why on the status line, on every grid; the text a number again, the click goes.
    void rowChangeKeepsTextThatIsNoNumber_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::newRow("coordinates grid, X") << "gridKoordinaten" << 0 << "bx";
        QTest::newRow("bending grid, X") << "gridBiegedaten" << 0 << "bx";
        QTest::newRow("Y-B-C grid, length") << "gridYBC" << 3 << "l_ybc";
    }
    void rowChangeKeepsTextThatIsNoNumber() {
        QFETCH(QString, grid);
        QFETCH(int, tab);
        QFETCH(QString, field);
        openWindow(m_db.get());
        const QStringList computed = typeAndComputeTube();
        auto* view = child<QTableView>(grid.toLatin1().constData());
        if (m_w->tabs()->currentIndex() != tab) showTab(tab);
        // Row 3 is made current so that the click on the first row is a real change of row.
        QVERIFY(m_w->workingView()->moveTo(2));
        QLineEdit* edit = child(field.toLatin1().constData());
        support::typeInto(edit, "15O");
        support::clickRow(view, 0);
        // QTRY_COMPARE keeps events running until the value fits, so the grid may go back to its
        // row after the click has already returned.
        QTRY_COMPARE(view->currentIndex().row(), 2); // the grid goes back to the row typed in
        QCOMPARE(m_w->workingView()->position(), 2);
        QCOMPARE(edit->text(), QStringLiteral("15O"));
        // The line has to give both the cause, the text that is no number, and the effect, that
        // the row does not change until it is put right.
        QVERIFY2(m_w->fieldStatus().contains(u"„15O“ ist keine Zahl") &&
                     m_w->fieldStatus().contains(u"Die Zeile wird erst gewechselt"),
                 qPrintable(m_w->fieldStatus()));
        QCOMPARE(support::sortedTableRows(*m_db, "Koordinaten"), computed);

        support::typeInto(edit, "150");
        support::clickRow(view, 0);
        QTRY_COMPARE(m_w->workingView()->position(), 0);
        QCOMPARE(m_w->fieldStatus(), QString());
        // Coming back to row 3 shows that the click which was let through took the corrected value
        // along to the row it was typed on.
        QVERIFY(m_w->workingView()->moveTo(2));
        QCOMPARE(edit->text(), QStringLiteral("150"));
    }

    // Tube data no tube can have are refused by "berechnen" with a German reason; nothing is
    // computed. An empty field is no such value: it keeps its meaning.
    void tubeDataNoTubeCanHaveAreRefused_data() {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QString>("reason"); // empty: computed
        QTest::newRow("radius 0") << "0"
                                  << "20"
                                  << "0"
                                  << "Der Biegeradius muss größer als 0 mm sein (eingetragen: "
                                     "0 mm).";
        QTest::newRow("diameter 0") << "50"
                                    << "0"
                                    << "0"
                                    << "Der Rohrdurchmesser muss größer als 0 mm sein "
                                       "(eingetragen: 0 mm).";
        // Half of 25 is 12.5, more than the radius of 1.5. The message has to show both numbers
        // with a decimal comma.
        QTest::newRow("radius below half the diameter")
            << "1,5"
            << "25"
            << "0"
            << "Der Biegeradius 1,5 mm ist kleiner als der halbe Rohrdurchmesser (12,5 mm): so "
               "lässt sich kein Rohr biegen.";
        QTest::newRow("radius half the diameter") << "10"
                                                  << "20"
                                                  << "0"
                                                  << "";
        QTest::newRow("stretch 50,5") << "50"
                                      << "20"
                                      << "50,5"
                                      << "Die Materialstreckung muss zwischen −50 % und 50 % "
                                         "liegen (eingetragen: 50,5 %).";
        QTest::newRow("stretch -60") << "50"
                                     << "20"
                                     << "-60"
                                     << "Die Materialstreckung muss zwischen −50 % und 50 % "
                                        "liegen (eingetragen: -60 %).";
        QTest::newRow("stretch -50") << "50"
                                     << "20"
                                     << "-50"
                                     << "";
        QTest::newRow("stretch empty") << "50"
                                       << "20"
                                       << ""
                                       << "";
    }
    void tubeDataNoTubeCanHaveAreRefused() {
        QFETCH(QString, radius);
        QFETCH(QString, diameter);
        QFETCH(QString, stretch);
        QFETCH(QString, reason);
        openWindow(m_db.get());
        // Computed first with radius 50 and diameter 20, which can be bent, so a refusal has
        // finished rows that it must leave untouched.
        const QStringList computed = typeAndComputeTube();
        showTab(1);
        support::typeAndLeave(child("r"), radius);
        support::typeAndLeave(child("d"), diameter);
        support::typeAndLeave(child("msp"), stretch);
        // Cleared after the fields are left and before the command, so the one message counted
        // below comes from "berechnen" itself.
        m_dialogs.calls.clear();
        showTab(0);
        click(child<QPushButton>("berechnen"));
        if (reason.isEmpty()) {
            QCOMPARE(m_dialogs.told(), QStringList());
            // A single distinct value means that every row was computed with the new radius. For
            // radius 10 it differs from the 50 stored before, which proves the computation ran
            // again.
            QCOMPARE(support::column(*m_db, "select distinct biegeradius from Koordinaten"),
                     QVariantList{*num::fromText(radius)});
            return;
        }
        QCOMPARE(m_dialogs.told().size(), 1);
        QVERIFY2(m_dialogs.told().at(0).startsWith(reason), qPrintable(m_dialogs.told().at(0)));
        QCOMPARE(support::sortedTableRows(*m_db, "Koordinaten"), computed);
        // The marks of the Y-B-C tab are computed from the same tube data, so they must be refused
        // in the same way, with one more message.
        showTab(3);
        click(child<QPushButton>("berechnen_ybc"));
        QCOMPARE(m_dialogs.told().size(), 2);
        QCOMPARE(support::sortedTableRows(*m_db, "Koordinaten"), computed);
    }

    // A provisional value keeps all its digits; the fields show it whole and it stays exact.
    void fieldsShowLongValuesWhole() {
        openWindow(m_db.get());
        showTab(0);
        // The X has more decimals than a rounded display would keep, and the Y brings in a minus
        // sign and four digits before the comma.
        typePoint("1", "3,69000000000005", "-1234,56", "0");
        QCOMPARE(child("bxa")->text(), QStringLiteral("3,69000000000005"));
        QCOMPARE(child("bxa")->toolTip(), QStringLiteral("3,69000000000005"));
        QCOMPARE(child("bya")->toolTip(), QStringLiteral("-1234,56"));
        click(child<QPushButton>("neu")); // stores row 1
        // The comparison is made inside the database against the written number, so the result is
        // 1 only if the stored value is exactly that one. Reading it back as text could hide a
        // rounding.
        QCOMPARE(support::column(*m_db,
                                 "select XA = 3.69000000000005 and YA = -1234.56 from Koordinaten "
                                 "where Nr = 1"),
                 QVariantList{1});

        for (int tab : {0, 1, 3}) {
            showTab(tab);
            QWidget* page = m_w->tabs()->widget(tab);
            // Nothing pushed out of the page or over another control.
            QList<QWidget*> controls;
            // Direct children only: the inner parts of a compound control lie within their parent
            // and would be reported as overlapping it. Hidden controls take up no room and are
            // left out.
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible()) controls << w;
            for (QWidget* a : controls) {
                QVERIFY2(page->rect().contains(a->geometry()), qPrintable(a->objectName()));
                // Every pair is compared, and a == b lets a control meet itself.
                for (QWidget* b : controls)
                    QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                             qPrintable(a->objectName() + " / " + b->objectName()));
            }
            for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
                const QByteArray name = edit->objectName().toLatin1();
                // These are the two shapes of value a field has to hold: a long row of decimals,
                // and a sign with a four-digit number.
                for (const QString text : {"-1234,56", "3,69000000000005"}) {
                    edit->setText(text);
                    QVERIFY2(showsWholeText(edit), name + ": " + text.toLatin1());
                }
            }
        }
    }

    // Every grid column shows a value like -1234,56 whole without a horizontal scroll bar;
    // a longer one is shown whole in the cell's tooltip.
    void gridColumnsFitTheirValues() {
        openWindow(m_db.get());
        db::Cursor* view = m_w->workingView();
        for (int nr = 1; nr <= 20; ++nr) { // enough rows to need the vertical scroll bar
            QVERIFY(view->addNew());
            // strcmp gives 0 only for "Nr", so the first row gets -1234.56 in all the other
            // columns and keeps its number. The other rows carry their number throughout, so the
            // widest value stands in row 1.
            for (const char* column :
                 {"Nr", "X", "XA", "Y", "YA", "Z", "ZA", "blxyz", "m", "mzb", "bw", "vw", "vwa"})
                QVERIFY(view->setValue(column,
                                       nr == 1 && strcmp(column, "Nr") ? -1234.56 : double(nr)));
            QVERIFY(view->update());
        }
        for (const auto& [tab, name] : {std::pair{0, "gridKoordinaten"},
                                        std::pair{2, "gridBiegedaten"}, std::pair{3, "gridYBC"}}) {
            showTab(tab);
            auto* grid = child<QTableView>(name);
            // The vertical bar takes width from the columns. The test means something only while
            // the bar is there, so its presence is checked first.
            QVERIFY2(grid->verticalScrollBar()->isVisible(), name);
            QVERIFY2(!grid->horizontalScrollBar()->isVisible(), name);
            // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence
            // the cast; being virtual, the call still reaches the table's own version. The hint
            // covers the cells' contents, so a column narrower than it would cut a value off.
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                QVERIFY2(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c) <=
                             grid->columnWidth(c),
                         qPrintable(QStringLiteral("%1 column %2").arg(name).arg(c)));
        }

        QVERIFY(view->moveFirst());
        // A long value shows whole (to the tenth decimal); only a sum's noise beyond it goes.
        QVERIFY(view->setValue("XA", 3.6900000001));
        // Column 2 of this grid is "X abs.", the column XA set just above. The index stays in use
        // for the second value, since only the data of the row changes.
        const QModelIndex xa = child<QTableView>("gridKoordinaten")->model()->index(0, 2);
        QCOMPARE(xa.data(Qt::ToolTipRole).toString(), QStringLiteral("3,6900000001"));
        QCOMPARE(xa.data().toString(), QStringLiteral("3,6900000001"));
        // The 5 stands in the fourteenth decimal, so rounding to ten places leaves 3,69 in the
        // cell and in its tooltip. The entry field, by contrast, shows such a value with all its
        // digits.
        QVERIFY(view->setValue("XA", 3.69000000000005));
        QCOMPARE(xa.data(Qt::ToolTipRole).toString(), QStringLiteral("3,69"));
        QCOMPARE(xa.data().toString(), QStringLiteral("3,69"));
    }
};

// The tests create widgets, so this main has to set up a full QApplication.
QTEST_MAIN(TstErfass)
#include "tst_erfass.moc"
