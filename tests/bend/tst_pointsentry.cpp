// Points pasted and imported on the coordinates grid of the main window, on the offscreen
// platform over a real database: Ctrl+V, the grid's menu, numbering, entry modes, all or
// nothing, and the same bending table as points typed by hand.
#include "bend/Schema.h"
#include "bend/Store.h"
#include "bend/TableExport.h"
#include "bend/ui/Erfass.h"
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/Keys.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using bend::Erfass;
using support::focus;
using support::tab;
using support::type;

class TstPointsEntry : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    std::unique_ptr<bend::JobDocument> m_job;
    // Built on *m_job and m_dialogs, so it has to be reset before the document.
    std::unique_ptr<Erfass> m_w;
    ScriptedDialogs m_dialogs;

    template <class T = QLineEdit> T* child(const char* name) const {
        T* widget = m_w->findChild<T*>(QLatin1String(name));
        // Ends the whole run instead of returning null, so callers can use the result unchecked.
        if (!widget) qFatal("the window has no control named %s", name);
        return widget;
    }
    QTableView* grid() const { return child<QTableView>("gridKoordinaten"); }

    // Called by the tests and not by init(), so that a test can prepare the database first, as
    // failedWriteStoresNothing() does with its trigger.
    void openWindow() {
        m_job = std::make_unique<bend::JobDocument>(m_db.get());
        m_w = std::make_unique<Erfass>(*m_job, m_dialogs);
        m_w->show();
        m_w->activateWindow();
        QApplication::setActiveWindow(m_w.get());
        // The typing helpers rely on keyboard focus, which a widget has only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        m_w->tabs()->setCurrentIndex(0);
    }

    // One point through "&neu" and the keyboard: number, then X, Y, Z, each left with Tab.
    void typePoint(const QString& nr, const QString& x, const QString& y, const QString& z) {
        QTest::mouseClick(child<QPushButton>("neu"), Qt::LeftButton);
        // "&neu" has to put the focus on the number field; otherwise the four texts would go into
        // the wrong controls.
        QCOMPARE(focus(), child("nr"));
        for (const QString& text : {nr, x, y, z}) {
            type(text);
            tab();
        }
    }

    void pressCtrlV(const QString& clipboard) {
        QGuiApplication::clipboard()->setText(clipboard);
        // Takes the focus out of any entry field, so a half-typed row meets the paste with its
        // field already left.
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
    }

    // Opens the grid's menu as a right click does and chooses the entry with the given text;
    // returns the texts of all entries.
    QStringList chooseFromGridMenu(const QString& entry) {
        QStringList entries;
        // Queued before the menu opens: should the menu run an event loop of its own, sendEvent()
        // below does not return until it closes, so the choice has to be made from inside that
        // loop.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                // The loop goes on after the click, so the returned list holds the entries behind
                // the chosen one too.
                if (action->text() == entry)
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
            }
            // Without a matching entry the menu would stay open and could keep the test waiting.
            if (menu->isVisible()) menu->close();
        });
        // The viewport, not the view itself, is what receives mouse input in a scroll area, so the
        // event goes there.
        QWidget* viewport = grid()->viewport();
        const QPoint at = viewport->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        // Lets the timer fire now if it has not yet; its function refers to local variables and
        // must not run after the return.
        QCoreApplication::processEvents();
        return entries;
    }

    QList<double> sqlNumbers(const QString& column) const {
        const QString sql = QStringLiteral("select %1 from Koordinaten order by Nr");
        QList<double> values;
        // A number stored as text would convert without notice, so text is turned into a value
        // that no test expects.
        for (const QVariant& value : support::column(*m_db, sql.arg(column)))
            values << (value.userType() == QMetaType::QString ? -999999 : value.toDouble());
        return values;
    }
    // Every column of every row, by Nr, as the file holds them.
    QList<QVariantList> sqlTable() const {
        return support::rows(*m_db, QStringLiteral("select * from Koordinaten order by Nr"));
    }
    // Column 0 as displayed, which means in the user's locale: 7.5 reads "7,5".
    QStringList gridNumbers() const { return support::columnTexts(grid(), 0); }

    // The points' columns of every row, by Nr, as the file holds them.
    QList<QVariantList> sqlPoints() const {
        return support::rows(*m_db, QStringLiteral("select Nr, X, Y, Z, XA, YA, ZA, XX, XY "
                                                   "from Koordinaten order by Nr"));
    }

    // Types over one field of the row numbered `nr`, chosen by a click on it in the grid,
    // and leaves the field with Tab.
    void typeOver(double nr, const char* field, const QString& text) {
        db::Cursor* view = m_w->workingView();
        const int column = view->columnIndex(QStringLiteral("Nr"));
        int row = 0;
        while (row < view->count() && view->valueAt(row, column).toDouble() != nr)
            ++row;
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(view->position(), row);
        QTest::mouseClick(child(field), Qt::LeftButton);
        QCoreApplication::processEvents(); // the click selects the text, to be typed over
        QCOMPARE(child(field)->selectedText(), child(field)->text());
        type(text);
        tab();
    }

  private slots:
    // The decimal comma in the typed and expected texts of all tests depends on this locale.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        // Fresh dialogs drop the recorded calls and any answers left over from the test before.
        m_dialogs = ScriptedDialogs();
        QVERIFY(m_db.make());
    }

    void cleanup() {
        // The window refers to the document and the document to the database, so they go in this
        // order.
        m_w.reset();
        m_job.reset();
        m_db.reset();
    }

    void pasteByKeyAndMenuImportByMenu() {
        openWindow();
        // Tabs, as a spreadsheet copies cells. Without a number column the point becomes number 1
        // in the empty job.
        pressCtrlV(QStringLiteral("1\t2\t3"));
        QCOMPARE(gridNumbers(), (QStringList{"1"}));
        QCOMPARE(sqlNumbers("Y"), (QList<double>{2}));

        QGuiApplication::clipboard()->setText(QStringLiteral("4;5;6\n7;8;9"));
        // Comparing the returned list also fixes the whole menu: these two entries in this order.
        QCOMPARE(chooseFromGridMenu(QStringLiteral("Punkte einfügen")),
                 (QStringList{"Punkte einfügen", "Punkte importieren..."}));
        QCOMPARE(gridNumbers(), (QStringList{"1", "2", "3"}));
        QCOMPARE(sqlNumbers("X"), (QList<double>{1, 4, 7}));

        const QString path = m_db.filePath(QStringLiteral("punkte.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A UTF-8 byte order mark, a header, CRLF ends and decimal commas in one file. The "N"
        // after the mark is no hex digit, so it ends the last escape.
        file.write("\xEF\xBB\xBFNr;X;Y;Z\r\n10;1,5;0;0\r\n11;0;2,5;0\r\n");
        file.close();
        // The answer has to be queued before the menu entry opens the file dialog.
        m_dialogs.files << path;
        chooseFromGridMenu(QStringLiteral("Punkte importieren..."));
        QCOMPARE(m_dialogs.calls.size(), 1);
        const ScriptedDialogs::Call chosen = m_dialogs.calls.first();
        QCOMPARE(chosen.kind, ScriptedDialogs::Kind::Open);
        QVERIFY(chosen.parent == m_w.get());
        QCOMPARE(chosen.caption, QStringLiteral("Punkte importieren"));
        QCOMPARE(chosen.filters, QStringLiteral("Punkttabellen (*.csv *.txt);;Alle Dateien (*)"));
        // The file's numbers 10 and 11 are not taken, as the job already has three points; its
        // rows become 4 and 5.
        QCOMPARE(gridNumbers(), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(sqlNumbers("Y"), (QList<double>{2, 5, 8, 0, 2.5}));

        m_dialogs.files << QString(); // the dialog cancelled
        m_w->importPoints();
        QCOMPARE(gridNumbers().size(), 5);
        QCOMPARE(m_dialogs.calls.size(), 2); // the second file dialog, and no message
        QCOMPARE(m_dialogs.unexpected(), 0);
    }

    // The values go where typing them would put them; numbers run on from the highest.
    void storedInTheEntryModeInForce_data() {
        QTest::addColumn<bool>("absolut");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("xa");
        QTest::addColumn<QList<double>>("ya");
        QTest::addColumn<QList<double>>("xx");
        QTest::addColumn<QList<double>>("xy");

        // X keeps the steps 100, 10, 0 while XA adds them up: 100, 110, 110. XX and XY follow X at
        // about 0.3536 per unit, so 100 gives 35.36 and 10 gives 3.54.
        QTest::newRow("incremental")
            << false << QList<double>{100, 10, 0} << QList<double>{100, 110, 110}
            << QList<double>{0, 0, 20} << QList<double>{-35.36, -3.54, 0}
            << QList<double>{35.36, 3.54, 0};
        // The same input lands in XA and YA as it stands, without adding up, and X, XX and XY stay
        // 0.
        QTest::newRow("absolute") << true << QList<double>{0, 0, 0} << QList<double>{100, 10, 0}
                                  << QList<double>{0, 0, 20} << QList<double>{0, 0, 0}
                                  << QList<double>{0, 0, 0};
    }

    void storedInTheEntryModeInForce() {
        QFETCH(bool, absolut);
        openWindow();
        // The mode is switched before the first point, so the typed and the pasted points fall
        // under the same one.
        if (absolut) QTest::mouseClick(child<QCheckBox>("absolut"), Qt::LeftButton);
        QCOMPARE(m_w->document().absolut(), absolut);

        typePoint("7,5", "100", "0", "0");
        pressCtrlV(QStringLiteral("X;Y;Z\n10;0;0\n0;20;0\n"));

        // Numbering goes on with the next whole number above the highest: 8 after 7.5, then 9.
        QCOMPARE(sqlNumbers("Nr"), (QList<double>{7.5, 8, 9}));
        QTEST(sqlNumbers("X"), "x");
        QTEST(sqlNumbers("XA"), "xa");
        QTEST(sqlNumbers("YA"), "ya");
        QTEST(sqlNumbers("XX"), "xx");
        QTEST(sqlNumbers("XY"), "xy");
        QCOMPARE(sqlNumbers("Y"), absolut ? (QList<double>{0, 0, 0}) : (QList<double>{0, 0, 20}));
        // The incremental sum is 100 + 10 + 0 in X and 0 + 0 + 20 in Y; absolute entry leaves the
        // running sum at 0.
        QCOMPARE(m_w->document().runningAbs(),
                 absolut ? (std::array<double, 3>{0, 0, 0}) : (std::array<double, 3>{110, 20, 0}));
        QCOMPARE(gridNumbers(), (QStringList{"7,5", "8", "9"}));
        QCOMPARE(m_w->workingView()->position(), 2); // the last point, as after "&neu"
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    // Points typed in any order, or typed over afterwards, store what pasting the same points
    // stores: the absolutes follow from the rows as they stand in Nr order, not from the order
    // of typing, and so does where the next point starts.
    void typedPointsStoreWhatPasteStores_data() {
        QTest::addColumn<QList<QStringList>>("typed"); // Nr, X, Y, Z through "&neu"
        // Afterwards: the row's Nr, the field, the text typed over it.
        QTest::addColumn<QList<QStringList>>("over");
        QTest::addColumn<QString>("pasted");
        const QList<QStringList> inOrder{
            {"1", "100", "0", "0"}, {"2", "0", "100", "0"}, {"3", "0", "0", "100"}};
        QTest::newRow("in order") << inOrder << QList<QStringList>{}
                                  << "1;100;0;0\n2;0;100;0\n3;0;0;100";
        QTest::newRow("last first") << QList<QStringList>{{"3", "0", "0", "100"},
                                                          {"1", "100", "0", "0"},
                                                          {"2", "0", "100", "0"}}
                                    << QList<QStringList>{} << "1;100;0;0\n2;0;100;0\n3;0;0;100";
        QTest::newRow("earlier steps typed over")
            << inOrder << QList<QStringList>{{"1", "bx", "50"}, {"2", "by", "-30,5"}}
            << "1;50;0;0\n2;0;-30,5;0\n3;0;0;100";
        QTest::newRow("a number moves a row to the front")
            << inOrder << QList<QStringList>{{"3", "nr", "0,5"}}
            << "0,5;0;0;100\n1;100;0;0\n2;0;100;0";
    }
    void typedPointsStoreWhatPasteStores() {
        QFETCH(QList<QStringList>, typed);
        QFETCH(QList<QStringList>, over);
        QFETCH(QString, pasted);
        openWindow();
        for (const QStringList& point : typed)
            typePoint(point[0], point[1], point[2], point[3]);
        for (const QStringList& change : over)
            typeOver(num::fromText(change[0]).value(), qPrintable(change[1]), change[2]);
        QVERIFY(m_w->document().commitPendingEdit());
        const QList<QVariantList> typedRows = sqlPoints();
        const std::array<double, 3> typedEnd = m_w->document().runningAbs();

        m_w.reset(); // the window goes before the document it works on
        m_job.reset();
        openWindow(); // the table emptied, as at every start
        QCOMPARE(sqlNumbers("Nr"), QList<double>{});
        pressCtrlV(pasted);
        QCOMPARE(typedRows, sqlPoints());
        QCOMPARE(typedEnd, m_w->document().runningAbs());
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    // A step typed over in an earlier row, or a new row typed in front of the others, moves
    // the absolutes of the rows after it; one Strg+Z takes back the typing and what it moved,
    // Strg+Y does both again.
    void typingThatMovesOtherRowsIsOneStep_data() {
        QTest::addColumn<bool>("newRow"); // otherwise row 1's X typed over
        QTest::addColumn<QList<double>>("movedXA");
        QTest::newRow("an earlier row typed over") << false << QList<double>{40, 40, 40};
        QTest::newRow("a new row in front") << true << QList<double>{10, 110, 110, 110};
    }
    void typingThatMovesOtherRowsIsOneStep() {
        QFETCH(bool, newRow);
        QFETCH(QList<double>, movedXA);
        openWindow();
        typePoint("1", "100", "0", "0");
        typePoint("2", "0", "100", "0");
        typePoint("3", "0", "0", "100");
        QVERIFY(m_w->document().commitPendingEdit());
        const QList<QVariantList> typed = sqlPoints();
        if (newRow)
            typePoint("0,5", "10", "0", "0");
        else
            typeOver(1, "bx", "40");
        QVERIFY(m_w->document().commitPendingEdit());
        QCOMPARE(sqlNumbers("XA"), movedXA);
        const QList<QVariantList> moved = sqlPoints();

        m_w->document().undoStack()->undo();
        QCOMPARE(sqlPoints(), typed);
        m_w->document().undoStack()->redo();
        QCOMPARE(sqlPoints(), moved);
    }

    // A table with its own numbers keeps them in an empty job; appended after points already
    // there, its rows are numbered on in their order, so old and new never interleave.
    void ownNumbersOnlyInAnEmptyJob() {
        openWindow();
        // The rows come out of order on purpose: 15 is last in the text but has to be sorted
        // between 10 and 20.
        pressCtrlV(QStringLiteral("Nr;X;Y;Z\n10;1;0;0\n20;2;0;0\n15;3;0;0\n"));
        QCOMPARE(sqlNumbers("Nr"), (QList<double>{10, 15, 20}));

        pressCtrlV(QStringLiteral("Nr;X;Y;Z\n1;4;0;0\n2;5;0;0\n"));
        // Four columns without a header: the 9 is read as the row's number, not as X, and then
        // replaced by 23.
        pressCtrlV(QStringLiteral("9;6;0;0\n"));
        QCOMPARE(gridNumbers(), (QStringList{"10", "15", "20", "21", "22", "23"}));
        // X reads 1, 3, 2 because the point with X = 3 has number 15; 4, 5, 6 follow in the order
        // they were pasted.
        QCOMPARE(sqlNumbers("X"), (QList<double>{1, 3, 2, 4, 5, 6}));
        QCOMPARE(m_w->workingView()->position(), 5); // the last point added
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    // Own numbers that repeat would give two bends one number: the table is refused whole,
    // with a German message naming the number.
    void repeatedOwnNumberRefused() {
        openWindow();
        pressCtrlV(QStringLiteral("Nr;X;Y;Z\n1;10;0;0\n2;0;10;0\n2;0;0;10\n3;5;0;0\n"));
        QCOMPARE(sqlNumbers("Nr"), QList<double>{});
        QCOMPARE(m_dialogs.told(),
                 QStringList{"Die Biegung-Nr. 2 steht zweimal in der Tabelle. Jede Biegung "
                             "braucht eine eigene Nummer; die Tabelle wurde nicht übernommen."});
    }

    // A text whose numbers read two ways ("1.500") is asked about once, pasted or imported,
    // with both readings as answers; the answer is taken for every number, and "Abbrechen"
    // changes nothing, not even the row being typed.
    void ambiguousNumbersAskedOnce_data() {
        QTest::addColumn<bool>("imported");
        // The index into the offered answers, with -1 for "Abbrechen".
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<double>>("x"); // X of the rows after the one typed

        QTest::newRow("pasted, thousands") << false << 0 << QList<double>{1500, -2250};
        QTest::newRow("pasted, decimals") << false << 1 << QList<double>{1.5, -2.25};
        QTest::newRow("pasted, Abbrechen") << false << -1 << QList<double>{};
        QTest::newRow("imported, thousands") << true << 0 << QList<double>{1500, -2250};
        QTest::newRow("imported, Abbrechen") << true << -1 << QList<double>{};
    }

    void ambiguousNumbersAskedOnce() {
        QFETCH(bool, imported);
        QFETCH(int, choice);
        QFETCH(QList<double>, x);
        openWindow();
        typePoint("1", "100", "0", "0");
        QTest::mouseClick(child<QPushButton>("neu"), Qt::LeftButton);
        type(QStringLiteral("2")); // a number typed, the field not left
        // Paste and import store the row being typed first; a cancelled choice changes nothing
        // more.
        QVERIFY(m_w->workingView()->update());
        const QList<QVariantList> before = sqlTable();
        const QStringList gridBefore = gridNumbers();
        const QByteArray text = "Nr;X;Y;Z\r\n7;1.500;0;0\r\n8;-2.250;1.000;0\r\n";
        m_dialogs.choices << choice;
        if (imported) {
            const QString path = m_db.filePath(QStringLiteral("tausender.csv"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
            m_dialogs.files << path;
            m_w->importPoints();
        } else {
            pressCtrlV(QString::fromUtf8(text));
        }

        const QList<ScriptedDialogs::Call> asked = m_dialogs.callsOf(ScriptedDialogs::Kind::Choose);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Torvelin"));
        QVERIFY(asked[0].parent == m_w.get());
        QCOMPARE(asked[0].text,
                 QStringLiteral("Ist „1.500“ (Zeile 2) als 1500 mm (Punkt als "
                                "Tausendertrennzeichen) oder als 1,5 mm (Punkt als Dezimalzeichen) "
                                "gemeint? Die Antwort gilt für alle Zahlen des Textes."));
        QCOMPARE(asked[0].answers, (QStringList{"1500 mm", "1,5 mm"}));
        QCOMPARE(m_dialogs.told(), QStringList());
        QCOMPARE(m_dialogs.unexpected(), 0);

        if (choice < 0) {
            QCOMPARE(sqlTable(), before);
            QCOMPARE(gridNumbers(), gridBefore);
            if (imported) QCOMPARE(focus(), child("nr")); // still typing (Ctrl+V is in the grid)
            QCOMPARE(child("nr")->text(), QStringLiteral("2"));
            return;
        }
        QCOMPARE(sqlNumbers("X"), QList<double>{100} + QList<double>{0} + x);
        QCOMPARE(sqlNumbers("Y"), (QList<double>{0, 0, 0, choice == 0 ? 1000.0 : 1.0}));
        QCOMPARE(sqlNumbers("Nr"), (QList<double>{1, 2, 3, 4}));
    }

    // A German spreadsheet's "#.##0" file as LibreOffice saved it, imported as meant.
    void spreadsheetFileImported() {
        openWindow();
        // The directory of the test data comes from the environment, so the variable has to be set
        // for this test.
        m_dialogs.files << QDir(qEnvironmentVariable("TORVELIN_TEST_DATA"))
                               .filePath(QStringLiteral("tabelle_tausender.csv"));
        // Picks the first answer, the thousands reading, so a "1.500" counts as 1500.
        m_dialogs.choices << 0;
        m_w->importPoints();
        QCOMPARE(m_dialogs.callsOf(ScriptedDialogs::Kind::Choose).size(), 1);
        QCOMPARE(sqlNumbers("X"), (QList<double>{0, 1500, 1500, 1500, 3001}));
        QCOMPARE(sqlNumbers("Z"), (QList<double>{0, 0, 0, -2000, -2000}));
    }

    // A bad line stops everything, with one warning with the program's caption.
    void badLineStoresNothing() {
        openWindow();
        typePoint("1", "100", "0", "0");

        pressCtrlV(QStringLiteral("X;Y;Z\n1;2;3\n\n4;x;6\n7;8;9"));
        QCOMPARE(m_dialogs.calls.size(), 1);
        const ScriptedDialogs::Call told = m_dialogs.calls.first();
        QCOMPARE(told.kind, ScriptedDialogs::Kind::Tell);
        QCOMPARE(told.caption, QStringLiteral("Torvelin"));
        QCOMPARE(told.text, QStringLiteral("Zeile 4, Spalte 2: „x“ ist keine Zahl."));
        QCOMPARE(told.icon, widgets::MessageIcon::Warning);
        QCOMPARE(sqlNumbers("Nr"), (QList<double>{1}));
        QCOMPARE(gridNumbers(), (QStringList{"1"}));
        // The text was turned down before any write, so there is no storing error to report.
        QCOMPARE(m_w->storeStatus(), QString());
    }

    // A write refused by the file on the third point: none of the points stays, the grid shows
    // the file, and the row being typed before the paste was stored first and stays.
    void failedWriteStoresNothing() {
        // The trigger makes SQLite refuse number 3. The pasted points run on from 1.5 as 2, 3, 4,
        // so one is already written when the refusal comes and has to be taken back.
        QVERIFY(m_db->exec("create trigger nein before insert on Koordinaten when new.Nr = 3 "
                           "begin select raise(abort, 'nein'); end"));
        openWindow();
        typePoint("1", "100", "0", "0");
        QTest::mouseClick(child<QPushButton>("neu"), Qt::LeftButton);
        for (const QString& text : {QStringLiteral("1,5"), QStringLiteral("7")}) {
            type(text);
            tab();
        }
        // Y exists only in the field at this moment; the paste itself has to get it into the row.
        type(QStringLiteral("5")); // Y typed, the field not left
        QCOMPARE(focus(), child("by"));

        QGuiApplication::clipboard()->setText(QStringLiteral("1;0;0\n2;0;0\n3;0;0"));
        // Triggers the action directly, because pressCtrlV() would move the focus to the grid and
        // so leave the field first.
        child<QAction>("punkteEinfuegen")->trigger();

        // Number 2 is gone again, while 1.5 stays with the Y of 5 that was still in its field.
        QCOMPARE(sqlNumbers("Nr"), (QList<double>{1, 1.5}));
        QCOMPARE(sqlNumbers("Y"), (QList<double>{0, 5}));
        QCOMPARE(sqlNumbers("YA"), (QList<double>{0, 5}));
        QCOMPARE(m_w->workingView()->count(), 2);
        QCOMPARE(gridNumbers(), (QStringList{"1", "1,5"}));
        QVERIFY(!m_w->storeStatus().isEmpty());
        // 100 + 7 in X and 0 + 5 in Y: the refused points must not be left in the running sum.
        QCOMPARE(m_w->document().runningAbs(), (std::array<double, 3>{107, 5, 0}));
        // A failed write is reported in the store status, not in a message box.
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    // The exported bending table imports back: computed again, it is the same table.
    void exportedTableImportsBack_data() {
        QTest::addColumn<bool>("absolut");
        QTest::addColumn<QLocale>("locale");
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        // The user locale stays German in all four rows, so the English files test that the import
        // copes with a foreign decimal sign.
        QTest::newRow("incremental, German file") << false << de;
        QTest::newRow("absolute, German file") << true << de;
        QTest::newRow("incremental, English file") << false << en;
        QTest::newRow("absolute, English file") << true << en;
    }

    void exportedTableImportsBack() {
        QFETCH(bool, absolut);
        QFETCH(QLocale, locale);
        openWindow();
        if (absolut) QTest::mouseClick(child<QCheckBox>("absolut"), Qt::LeftButton);
        m_w->document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("0"));
        // The points bring their own numbers 1 to 4 into an empty job, with fractions in each axis
        // to make the decimal sign matter.
        pressCtrlV(QStringLiteral("1;100;0;0\n2;0;100,5;0\n3;0;0;-100,25\n4;12,5;0;3"));
        QTest::mouseClick(child<QPushButton>("berechnen"), Qt::LeftButton);
        const QList<QVariantList> before = sqlTable();
        QCOMPARE(before.size(), 4);

        const QString path = m_db.filePath(QStringLiteral("biegetabelle.csv"));
        QString why;
        QVERIFY2(bend::exportBendingTable(*m_w->workingView(), locale, path, why), qPrintable(why));
        m_w->newJob();
        // newJob() clears the tube data, and without the same values the second calculation could
        // not give the same table.
        m_w->document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("0"));
        m_dialogs.files << path;
        m_w->importPoints();
        QCOMPARE(m_dialogs.told(), QStringList());
        // Checks the entered values before computing, in the column that the entry mode fills. The
        // mode is not set again, so it has to outlast newJob().
        QCOMPARE(sqlNumbers(absolut ? "XA" : "X"), (QList<double>{100, 0, 0, 12.5}));
        QTest::mouseClick(child<QPushButton>("berechnen"), Qt::LeftButton);
        // Compares whole rows, computed columns included.
        QCOMPARE(sqlTable(), before);
    }

    // 44 points pasted and computed give the very table that typing them gives.
    void pastedLikeTyped_data() {
        QTest::addColumn<bool>("absolut");
        QTest::newRow("incremental") << false;
        QTest::newRow("absolute") << true;
    }

    void pastedLikeTyped() {
        QFETCH(bool, absolut);
        openWindow();
        if (absolut) QTest::mouseClick(child<QCheckBox>("absolut"), Qt::LeftButton);
        m_w->document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("0,5"));

        QString pasted = QStringLiteral("X;Y;Z\r\n");
        QList<QStringList> points;
        for (int i = 0; i < 44; ++i) {
            // The texts are made once and used both ways, so typed and pasted points cannot differ
            // in rounding. X runs from 100 to 207.5, Y cycles through -20, -7.5, 5, 17.5, and Z is
            // 0, 7.75 or 15.5.
            const QString x = num::toText(100 + i * 2.5);
            const QString y = num::toText((i % 4) * 12.5 - 20);
            const QString z = num::toText(i % 5 == 0 ? 0 : 7.75 * (i % 3));
            // The typed points get the numbers 1 to 44; the pasted text has none, so numbering has
            // to arrive at the same ones.
            points << QStringList{QString::number(i + 1), x, y, z};
            pasted += x + u';' + y + u';' + z + QStringLiteral("\r\n");
        }
        for (const QStringList& p : points)
            typePoint(p[0], p[1], p[2], p[3]);
        QTest::mouseClick(child<QPushButton>("berechnen"), Qt::LeftButton);
        const QList<QVariantList> typed = sqlTable();
        QCOMPARE(typed.size(), 44);

        m_w->newJob(); // empties the table and the tube data
        QCOMPARE(sqlTable().size(), 0);
        m_w->document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                    QStringLiteral("0,5"));
        pressCtrlV(pasted);
        QTest::mouseClick(child<QPushButton>("berechnen"), Qt::LeftButton);
        const QList<QVariantList> got = sqlTable();

        QSqlQuery query(m_db->handle());
        // Run just for the column names, which the failure message below uses.
        QVERIFY(query.exec(QStringLiteral("select * from Koordinaten")));
        const QSqlRecord columns = query.record();
        QCOMPARE(got.size(), typed.size());
        // Compares cell by cell and exactly, without a tolerance, so a failure names the row and
        // column and shows both values.
        for (qsizetype row = 0; row < typed.size(); ++row)
            for (int c = 0; c < columns.count(); ++c)
                QVERIFY2(got[row][c] == typed[row][c],
                         qPrintable(QStringLiteral("row %1, %2: %3 pasted, %4 typed")
                                        .arg(row + 1)
                                        .arg(columns.fieldName(c), got[row][c].toString(),
                                             typed[row][c].toString())));
        // The table is a real one: bends and feeds were computed.
        for (const char* column : {"bw", "vw", "mzb", "m"})
            QVERIFY2(sqlNumbers(column).count(0.0) < 10, column);
        QVERIFY(m_dialogs.calls.isEmpty());
    }
};

// The window needs a full QApplication, which this macro creates.
QTEST_MAIN(TstPointsEntry)
#include "tst_pointsentry.moc"
