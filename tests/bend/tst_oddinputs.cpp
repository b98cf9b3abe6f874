// Inputs at the edges of what the layers take: column names that need quoting, tables whose
// columns shadow the row id, and values that used to reach undefined behaviour (run these
// under the sanitizer build too).
#include "bend/BendTable.h"
#include "bend/YbcMarks.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using Check = std::function<QString(db::Database&)>; // empty text: as it should be

// These two feed the last case, where tube data and points carry values that are not finite. NaN
// compares unequal even to itself, so the checks ask std::isfinite instead of comparing.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One column of a table as text, rows in row id order (read past the cursor).
QString column(db::Database& database, const QString& sql) {
    // A query that fails gives its own SQL in angle brackets. That text cannot match an expected
    // list, so expect() reports the statement that failed. NULL shows as "-", which keeps it apart
    // from an empty text.
    QSqlQuery q(database.handle());
    if (!q.exec(sql)) return QStringLiteral("<%1>").arg(sql);
    QStringList values;
    while (q.next())
        values << (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString());
    return values.join(QLatin1Char(','));
}

// Follows the contract of Check: equal texts give an empty result, which counts as passed, and a
// difference gives the message that the test prints.
QString expect(const QString& what, const QString& got, const QString& wanted) {
    return got == wanted ? QString()
                         : QStringLiteral("%1: got %2, expected %3").arg(what, got, wanted);
}

// Runs the statements in order and stops at the first one that fails, so that the caller can
// return database.lastError() for it.
bool setUp(db::Database& database, const QStringList& statements) {
    for (const QString& sql : statements)
        if (!database.exec(sql)) return false;
    return true;
}

// A table whose user columns shadow SQLite's row id names, every one holding 1; the cursor
// must still change and delete exactly the row it stands on.
Check shadowedRowId(const QString& create, const QString& fill) {
    // Captures both texts by value, because the lambda runs later, in cases(), when the arguments
    // of this call are gone.
    return [create, fill](db::Database& database) -> QString {
        if (!setUp(database, {create, fill})) return database.lastError().text;
        db::Cursor view(&database);
        // Position 1 is the second row, 'b'. Were the row looked up through a user column holding
        // 1, the update would reach all three rows instead of this one.
        if (!view.setTable("t") || !view.moveTo(1)) return QStringLiteral("cannot open t");
        if (!view.setValue("v", "B") || !view.update()) return view.lastError().text;
        // Now 'a' goes. The cursor must then stand on the row that followed it, the changed 'B';
        // "B,c" remains, as capitals sort before small letters in SQLite's default order.
        if (!view.moveFirst() || !view.deleteCurrent()) return view.lastError().text;
        if (view.value("v").toString() != QLatin1String("B")) return QStringLiteral("moved wrong");
        return expect("v", column(database, "SELECT v FROM t ORDER BY v"), "B,c");
    };
}

engine::EngineState frameState(int numPoints, int numLines) {
    engine::EngineState s;
    engine::engine_start_view(s, 64, 48);
    engine::engine_add_point(s, 0, 0, 0);
    engine::engine_add_point(s, 10, 10, 0);
    engine::engine_add_point(s, -10, 5, 0);
    engine::engine_add_line(s, 1, 2);
    engine::engine_add_line(s, 2, 3);
    // Overwrites the counts only after three points and two lines were added, so the geometry
    // stays in place while the counts claim something else.
    s.scene.num_points = numPoints;
    s.scene.num_lines = numLines;
    return s;
}

// No computed value may be anything but a finite number or empty.
template <class Row, class... Members>
QString finiteRows(const std::vector<Row>& rows, Members... m) {
    // The braced list gives the loop a single element type, so all members passed must share one
    // type. Empty values are skipped; only a value that is present has to be finite.
    for (const Row& row : rows)
        for (const bend::Num& v : {row.*m...})
            if (v && !std::isfinite(*v)) return QStringLiteral("a value is not finite");
    return {};
}

} // namespace

// Lets a Check travel through QVariant, as addColumn and QFETCH need. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Check)

class TstOddInputs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up with each data row, so every check starts on a database file of its own (odd1.db,
    // odd2.db) and the repeated CREATE TABLE t never clashes.
    int m_files = 0;

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void cases_data() {
        QTest::addColumn<Check>("check");

        QTest::newRow("column names with a bracket and a quote") << Check([](db::Database& d) {
            // In SQL the doubled quote stands for one, so the second column is named c"d. The
            // cursor below is given the plain names and has to quote them itself: a bracket would
            // end [..] quoting early, a quote would end "..".
            if (!setUp(d, {"CREATE TABLE t (\"a]b\" REAL, \"c\"\"d\" REAL, e REAL)",
                           "INSERT INTO t (e) VALUES (1), (2)"}))
                return d.lastError().text;
            db::Cursor view(&d);
            if (!view.setTable("t") || !view.moveTo(1)) return QStringLiteral("cannot open t");
            if (!view.setValue("a]b", 5.0) || !view.setValue("c\"d", 6.0) || !view.update())
                return view.lastError().text;
            // Ordered by e, the untouched first row comes first with both columns NULL, "-/-". The
            // second holds the new values, written with a decimal because the columns are REAL.
            return expect("a]b, c\"d",
                          column(d, "SELECT coalesce(\"a]b\", '-') || '/' || "
                                    "coalesce(\"c\"\"d\", '-') FROM t ORDER BY e"),
                          "-/-,5.0/6.0");
        });
        // Only one of SQLite's three names is taken here; _rowid_ and oid still reach the real row
        // id.
        QTest::newRow("a user column named rowid")
            << shadowedRowId("CREATE TABLE t (rowid REAL, v TEXT)",
                             "INSERT INTO t VALUES (1, 'a'), (1, 'b'), (1, 'c')");
        // No name for the row id is left, but id is unique. The INSERT leaves it out, so SQLite
        // numbers the rows itself.
        QTest::newRow("rowid, _rowid_ and oid taken, an INTEGER PRIMARY KEY")
            << shadowedRowId("CREATE TABLE t (rowid, _rowid_, oid, id INTEGER PRIMARY KEY, v)",
                             "INSERT INTO t (rowid, _rowid_, oid, v) "
                             "VALUES (1, 1, 1, 'a'), (1, 1, 1, 'b'), (1, 1, 1, 'c')");
        // Here no hidden row id exists at all, so only the key can identify a row. Its values 7, 8
        // and 9 differ from both the positions and the 1 in the rowid column.
        QTest::newRow("a table without row ids, an INTEGER PRIMARY KEY")
            << shadowedRowId("CREATE TABLE t (id INTEGER PRIMARY KEY, rowid, v) WITHOUT ROWID",
                             "INSERT INTO t VALUES (7, 1, 'a'), (8, 1, 'b'), (9, 1, 'c')");
        QTest::newRow("every row id name taken and no key: read only")
            << Check([](db::Database& d) {
                   if (!setUp(d, {"CREATE TABLE t (rowid, _rowid_, oid, v)",
                                  "INSERT INTO t VALUES (1, 1, 1, 'a'), (1, 1, 1, 'b')"}))
                       return d.lastError().text;
                   db::Cursor view(&d);
                   if (!view.setTable("t") || view.count() != 2)
                       return QStringLiteral("cannot read t");
                   // Each of the three must return false, setValue already before any update().
                   // The query after it confirms that the file kept both rows.
                   if (view.setValue("v", "x") || view.deleteCurrent() || view.addNew())
                       return QStringLiteral("a write was let through");
                   return expect("v", column(d, "SELECT v FROM t ORDER BY v"), "a,b");
               });

        QTest::newRow("rounding to INT_MAX decimals") << Check([](db::Database&) {
            // A double ends near 1.8e308, so a scale factor of 10^400 would already be infinite.
            // With this many decimals there is nothing to round, and each value must come back
            // exactly, even the smallest subnormal, 5e-324.
            for (const double v : {1.5, -123.456, 1e300, 5e-324})
                for (const int decimals : {INT_MAX, INT_MAX - 1, 400})
                    if (num::roundHalfEven(v, decimals) != v)
                        return QStringLiteral("%1 changed").arg(num::invariantText(v));
            // A tie goes to the even neighbour, so 2.5 gives 2 and not 3. The expected text
            // includes the leading blank of invariantText.
            return expect("2.5 to 0", num::invariantText(num::roundHalfEven(2.5, 0)), " 2");
        });
        QTest::newRow("a frame with a negative point count") << Check([](db::Database&) {
            // Two lines are still claimed, but with -3 points none of them may be drawn. The
            // picture must therefore equal that of the frame with 0 lines.
            engine::EngineState bad = frameState(-3, 2);
            engine::renderFrame(bad);
            engine::EngineState none = frameState(3, 0); // the same frame without the tube
            engine::renderFrame(none);
            return bad.picture.back_buffer == none.picture.back_buffer
                       ? QString()
                       : QStringLiteral("lines were drawn");
        });
        QTest::newRow("tube data and rows that are no finite number") << Check([](db::Database&) {
            bend::JobValues job;
            job.r = kInf;
            job.d = kNaN;
            job.s = -kInf;
            std::vector<bend::PointRow> points(2);
            points[0].x = 100.0, points[0].y = 0.0, points[0].z = 0.0;
            // Mixes a finite Y with an infinite X and a NaN Z, so that a bad coordinate meets good
            // ones in the same calculation.
            points[1].x = kInf, points[1].y = 100.0, points[1].z = kNaN;
            const bend::BendTableResult table = bend::compute_bending_table(points, job);
            // Tube data that is not finite must leave these three fields empty. They are checked
            // here because the list of members below does not include them.
            if (table.rows[0].biegeradius || table.rows[0].rohrdurch || table.rows[0].streckung)
                return QStringLiteral("the tube data went into the rows");
            using P = bend::PointResult;
            QString bad = finiteRows(table.rows, &P::x, &P::y, &P::z, &P::xa, &P::ya, &P::za,
                                     &P::blxyz, &P::bw, &P::vw, &P::vwa, &P::m, &P::mzb);
            if (!bad.isEmpty()) return bad;

            std::vector<bend::YbcRow> typed(2);
            typed[0].blxyz = 100.0, typed[0].bw = 90.0, typed[0].vw = kNaN;
            typed[1].blxyz = kInf, typed[1].bw = -kInf, typed[1].vw = 90.0;
            // Takes the same job, so the bad tube data reaches this calculation together with the
            // bad rows.
            const bend::YbcMarksResult ybc = bend::compute_ybc_marks(typed, job);
            using Y = bend::YbcResult;
            bad = finiteRows(ybc.rows, &Y::vwa, &Y::m, &Y::mzb, &Y::biegeradius, &Y::rohrdurch,
                             &Y::streckung);
            if (!bad.isEmpty()) return bad;
            // fakt belongs to the result as a whole, not to a row, so finiteRows() does not cover
            // it. Empty is accepted here too.
            return ybc.fakt && !std::isfinite(*ybc.fakt) ? QStringLiteral("fakt") : QString();
        });
    }
    void cases() {
        QFETCH(Check, check);
        db::Database database;
        QVERIFY(database.open(m_dir.filePath(QStringLiteral("odd%1.db").arg(++m_files)),
                              db::Database::OpenMode::CreateIfMissing));
        // Runs the function stored in the data row; its text, if any, becomes the failure message.
        const QString problem = check(database);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TstOddInputs)
#include "tst_oddinputs.moc"
