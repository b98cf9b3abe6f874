// Grids and fields bound to a cursor: what they show, what they put into the row, and the
// current row kept the same in the grid and the cursor.
#include "platform/NumberText.h"
#include "platform/widgets/BoundField.h"
#include "platform/widgets/CursorTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Runs grids and bound fields over a db::Cursor on a small SQLite table, driving them with real
// key presses and clicks. Every test starts from the same three rows, with the cursor on the
// first. Input travels from the widget into the cursor's current row, and from there to the file
// once the row is updated, left or reloaded. Changes made through the cursor travel back to the
// widgets, so the tests check both directions. Expected texts are in German number format, set
// once before the first test.
class TstCursorWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Members are destroyed in reverse order, so the cursor goes before the database it points to,
    // and the database before the folder holding its file.
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Cursor> m_cursor;

    // Rows in table order: Nr 3, 1, 2 with X 128.5, empty, -35.36.
    void makeTable() {
        // The column is named X while the grids ask for "x", so the tests also cover lookup in
        // another letter case.
        QVERIFY(m_db->exec("create table t (Nr REAL, X REAL, notes TEXT, flag INTEGER)"));
        // The flag column is left out and stays null in all three rows; a bound check box must
        // show that as unchecked.
        QVERIFY(m_db->exec("insert into t (Nr, X, notes) values (3, 128.5, 'erste'), (1, null, "
                           "null), (2, -35.36, 'dritte')"));
        // Loading the table also makes row 0 current, which is why tests can expect 128.5 without
        // moving first.
        QVERIFY(m_cursor->setTable("t"));
        QCOMPARE(m_cursor->count(), 3);
    }

    // Reads the cells through the model's display role, so comparisons see the formatted text and
    // not the stored number.
    static QStringList column(QTableView* grid, int c) {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, c).data().toString();
        return texts;
    }

  private slots:
    // The decimal comma in texts such as "128,5" depends on this locale, whatever the machine is
    // set to.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<db::Database>();
        // The file is not there yet in the new folder, so the open mode must allow creating it.
        QVERIFY(m_db->open(m_dir->filePath("t.db"), db::Database::OpenMode::CreateIfMissing));
        m_cursor = std::make_unique<db::Cursor>(m_db.get());
        makeTable();
    }

    void cleanup() {
        // The cursor holds a plain pointer to the database and must go first; the file has to be
        // closed before its folder is removed.
        m_cursor.reset();
        m_db.reset();
        m_dir.reset();
    }

    void gridShowsLocaleTextAndFollowsTheCursorBothWays() {
        QTableView grid;
        auto* model = new widgets::CursorTableModel(
            m_cursor.get(), {{"Nr", "Nr"}, {"X-Wert", "x"}, {"Notiz", "notes"}, {"fehlt", "nope"}},
            &grid);
        // Besides linking the current rows, this gives the grid its model; there is no setModel()
        // call here.
        widgets::followCurrentRow(&grid, model);
        grid.show();
        // The click below needs a shown window, since visualRect() depends on the laid-out cells.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("X-Wert"));
        // The null in the middle row shows as empty text, not as 0.
        QCOMPARE(column(&grid, 1), (QStringList{"128,5", "", "-35,36"}));
        QCOMPARE(column(&grid, 2), (QStringList{"erste", "", "dritte"}));
        QCOMPARE(column(&grid, 3), (QStringList{"", "", ""})); // a column the table lacks

        QVERIFY(m_cursor->moveTo(2));
        QCOMPARE(grid.selectionModel()->currentIndex().row(), 2);
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the grid itself.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(model->index(1, 0)).center());
        QCOMPARE(m_cursor->position(), 1);

        // The click made row 1 current, so 0.5 replaces the empty middle cell.
        QVERIFY(m_cursor->setValue("X", 0.5)); // a changed value shows at once
        QCOMPARE(column(&grid, 1), (QStringList{"128,5", "0,5", "-35,36"}));

        // Nr 1 stood at position 1 in the order 3, 1, 2; sorted it stands at position 0, and
        // cursor and grid must both go there with it.
        QVERIFY(m_cursor->sortBy("Nr")); // the current row stays the same row
        QCOMPARE(column(&grid, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(grid.selectionModel()->currentIndex().row(), m_cursor->position());
        QCOMPARE(model->index(m_cursor->position(), 0).data().toString(), QStringLiteral("1"));
    }

    // A running sum's noise is no part of what the cell shows; the row keeps every digit.
    void gridShowsStoredNumbersWithoutTheirNoise() {
        QTableView grid;
        auto* model = new widgets::CursorTableModel(m_cursor.get(), {{"X-Wert", "x"}}, &grid);
        grid.setModel(model);
        const double nearZero = -2.2210854715202e-14;
        const double nearTwoDecimals = 11.1199999999999;
        // The visiting order 0, 2, 1 matters: moving on from a row stores it, so the last move to
        // row 1 leaves both changed rows in the file for the reload below.
        QVERIFY(m_cursor->moveTo(0));
        QVERIFY(m_cursor->setValue("X", nearZero));
        QVERIFY(m_cursor->moveTo(2));
        QVERIFY(m_cursor->setValue("X", nearTwoDecimals));
        QVERIFY(m_cursor->moveTo(1));
        // The tiny negative value must show as "0", without a minus sign.
        QCOMPARE(column(&grid, 0), (QStringList{"0", "", "11,12"}));
        QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("11,12"));

        QVERIFY(m_cursor->requery());
        // Compared with == on purpose: QCOMPARE on doubles is approximate and would take 11.12 for
        // 11.1199999999999, as they differ by about 1e-13.
        QVERIFY(m_cursor->valueAt(0, m_cursor->columnIndex("X")).toDouble() == nearZero);
        QVERIFY(m_cursor->valueAt(2, m_cursor->columnIndex("X")).toDouble() == nearTwoDecimals);
        QCOMPARE(db::valueText(m_cursor->valueAt(2, m_cursor->columnIndex("X"))),
                 QStringLiteral("11,1199999999999"));
    }

    // The grid moves its own current index when rows go; that must not drag the cursor along.
    void rowsComingAndGoingLeaveTheCursorWhereItPutsItself() {
        QTableView grid;
        auto* model = new widgets::CursorTableModel(m_cursor.get(), {{"Nr", "Nr"}}, &grid);
        widgets::followCurrentRow(&grid, model);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QVERIFY(m_cursor->moveTo(1));
        // Of the rows 3, 1, 2 the middle one goes. Nr 2 moves up into its place, so the position
        // stays 1 while the value changes.
        QVERIFY(m_cursor->deleteCurrent()); // the next row becomes current
        QCOMPARE(m_cursor->position(), 1);
        QCOMPARE(m_cursor->value("Nr").toDouble(), 2.0);
        QCOMPARE(grid.selectionModel()->currentIndex().row(), 1);
        QCOMPARE(column(&grid, 0), (QStringList{"3", "2"}));

        QVERIFY(m_cursor->moveTo(0));
        // The new row goes to the end and becomes current, although the cursor stood on row 0.
        QVERIFY(m_cursor->addNew());
        QCOMPARE(m_cursor->position(), 2);
        QCOMPARE(grid.selectionModel()->currentIndex().row(), 2);
        QCOMPARE(column(&grid, 0), (QStringList{"3", "2", ""}));

        while (m_cursor->count() > 0) {
            // Needed in every pass: deleting the last row leaves the cursor past the end, with no
            // current row to delete.
            QVERIFY(m_cursor->moveLast());
            QVERIFY(m_cursor->deleteCurrent());
        }
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!grid.selectionModel()->currentIndex().isValid());
    }

    void typedTextGoesIntoTheRow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("number") << "12,5" << QVariant(12.5);
        QTest::newRow("negative") << "-0,25" << QVariant(-0.25);
        QTest::newRow("empty") << "" << QVariant();
        // The expected 128.5 is the value from before typing. The field is emptied first, so the
        // row must get its old value back, not stay null.
        QTest::newRow("not a number") << "abc" << QVariant(128.5);
        // Read as a grouped German number this would be 1500; it counts as no number instead.
        QTest::newRow("grouping refused") << "1.500" << QVariant(128.5);
    }
    void typedTextGoesIntoTheRow() {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QLineEdit edit;
        auto* field = new widgets::BoundField(&edit, m_cursor.get(), "X");
        QCOMPARE(edit.text(), QStringLiteral("128,5"));

        edit.selectAll();
        // Empties the field as a user would. For the "empty" case this key press is the whole
        // edit, as keyClicks() then sends nothing.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), typed); // the field keeps what was typed
        QCOMPARE(m_cursor->value("X"), stored);
        // Writing and reading back shows that the file holds the value too, not just the cursor's
        // row.
        QVERIFY(m_cursor->update());
        QVERIFY(m_cursor->requery());
        QCOMPARE(m_cursor->value("X"), stored);

        field->setText("7"); // the window's own code puts text into field and row alike
        QCOMPARE(edit.text(), QStringLiteral("7"));
        QCOMPARE(m_cursor->value("X"), QVariant(7.0));
    }

    void fieldFollowsTheCurrentRow() {
        QLineEdit edit;
        new widgets::BoundField(&edit, m_cursor.get(), "X");
        QTest::keyClicks(&edit, ",");
        QCOMPARE(edit.text(), QStringLiteral("128,5,")); // not a number: the row keeps 128.5

        // Typing "100," passes through 100: the row takes 100, the field keeps the comma.
        edit.clear();
        QTest::keyClicks(&edit, "100,");
        QCOMPARE(m_cursor->value("X"), QVariant(100.0));
        QCOMPARE(edit.text(), QStringLiteral("100,"));
        // The change is announced for the same row. Refilling the field from it would turn "100,"
        // into "100" while the user is still typing.
        QVERIFY(m_cursor->setValue("notes", "anders")); // another column of the row changes
        QCOMPARE(edit.text(), QStringLiteral("100,"));
        QVERIFY(m_cursor->setValue("X", 5.0)); // its own column changes elsewhere
        QCOMPARE(edit.text(), QStringLiteral("5"));

        // The rows follow as 128.5, null, -35.36 and then the end; both the null and the end leave
        // the field empty.
        QVERIFY(m_cursor->moveNext());
        QCOMPARE(edit.text(), QString()); // a row without a value
        QVERIFY(m_cursor->moveNext());
        QCOMPARE(edit.text(), QStringLiteral("-35,36"));
        QVERIFY(m_cursor->moveNext());
        QVERIFY(m_cursor->isEof());
        QCOMPARE(edit.text(), QString());
    }

    // A text that is no number restores the value the row had when the field was entered.
    void fieldThatEndsInNoNumberKeepsThePreviousVisit() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        new widgets::BoundField(edit, m_cursor.get(), "X");
        window.show();
        // Focus events reach widgets of the active window, and the field depends on them to know
        // when a visit begins.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, "100");
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_cursor->value("X"), QVariant(100.0));

        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, "1.500"); // passes through "1" on the way
        QCOMPARE(edit->text(), QStringLiteral("1.500"));
        // The second visit began at 100, so that is what returns: not the 1 passed through while
        // typing, nor the 128.5 from the first visit.
        QCOMPARE(m_cursor->value("X"), QVariant(100.0));
    }

    void fieldKeepsItsTextUntilARowArrives() {
        QVERIFY(m_db->exec("delete from t"));
        // The cursor keeps the rows it has read until a reload, so the deletion shows up here.
        QVERIFY(m_cursor->requery());
        QLineEdit edit("0");
        new widgets::BoundField(&edit, m_cursor.get(), "X");
        QCOMPARE(edit.text(), QStringLiteral("0"));
        QTest::keyClicks(&edit, "5"); // no row: nothing to change, nothing breaks
        QCOMPARE(edit.text(), QStringLiteral("05"));
        QVERIFY(m_cursor->addNew());
        // The new row has no X, and now that there is a row its empty value replaces the "05".
        QCOMPARE(edit.text(), QString());
    }

    void notesAndFlagGoIntoTheRow() {
        QWidget window;
        auto* notes = new QPlainTextEdit(&window);
        auto* flag = new QCheckBox("Schalter", &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(notes);
        layout->addWidget(flag);
        new widgets::BoundField(notes, m_cursor.get(), "notes");
        auto* flagField = new widgets::BoundField(flag, m_cursor.get(), "flag");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(notes->toPlainText(), QStringLiteral("erste"));
        QVERIFY(!flag->isChecked());
        notes->selectAll();
        QTest::keyClicks(notes, "Biegen bei 20 Grad");
        QCOMPARE(m_cursor->value("notes").toString(), QStringLiteral("Biegen bei 20 Grad"));
        flag->click();
        QVERIFY(m_cursor->value("flag").toBool());
        QVERIFY(flagField->isChecked());

        QVERIFY(m_cursor->moveNext()); // leaving the row stores it
        QCOMPARE(notes->toPlainText(), QString());
        QVERIFY(!flag->isChecked());
        // The reload puts the cursor back on the first row, so the widgets show what leaving it
        // wrote to the file.
        QVERIFY(m_cursor->requery());
        QCOMPARE(notes->toPlainText(), QStringLiteral("Biegen bei 20 Grad"));
        QVERIFY(flag->isChecked());
    }
};

QTEST_MAIN(TstCursorWidgets)
#include "tst_cursorwidgets.moc"
