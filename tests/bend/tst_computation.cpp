// The two "berechnen" runners over a working view on a real database file.
#include "bend/Computation.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/Sql.h"
#include "support/TempDatabase.h"

#include <QTest>
#include <cmath>
#include <memory>

namespace {
const QVariant Null; // an empty field
}

// Each test fills Koordinaten by SQL, opens the view on it, lets a runner work through the view,
// and then reads the file again by SQL. What is checked is therefore what was stored and not what
// the view still holds.
class TstComputation : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    // Works on the database of m_db and so must go first. Its place after m_db ensures that on
    // destruction, and cleanup does the same between tests.
    std::unique_ptr<db::Cursor> m_view;

    // A failed QVERIFY leaves only this helper: the test is marked as failed, but its remaining
    // lines still run.
    void insertPoint(const QVariant& nr, const QVariant& x, const QVariant& y, const QVariant& z) {
        QVERIFY(
            m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)", {nr, x, y, z}));
    }
    // X, Y and Z get a 7 that fits no length, so that a run which wrote coordinates on this route
    // would show.
    void insertYbc(double nr, double length, double twist, double bend) {
        QVERIFY(m_db->exec("insert into Koordinaten (Nr, blxyz, vw, bw, X, Y, Z) "
                           "values (?, ?, ?, ?, 7, 7, 7)",
                           {nr, length, twist, bend}));
    }

    // A column as the file holds it, in Nr order, read past the cursor.
    QList<QVariant> stored(const QString& column) {
        return support::column(
            *m_db, QStringLiteral("select %1 from Koordinaten order by Nr").arg(column));
    }

    // Compares a stored column with numbers (NaN: the field is empty).
    QString differs(const QString& column, const QList<double>& expected) {
        const QList<QVariant> got = stored(column);
        if (got.size() != expected.size())
            return QStringLiteral("%1: %2 rows, expected %3")
                .arg(column)
                .arg(got.size())
                .arg(expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            const bool empty = got[i].isNull();
            // The type is compared too: a computed number has to be stored as a double, and the
            // same number stored as text counts as a difference.
            const bool same = std::isnan(expected[i])
                                  ? empty
                                  : !empty && got[i].typeId() == QMetaType::Double &&
                                        std::fabs(got[i].toDouble() - expected[i]) < 1e-9;
            if (!same)
                return QStringLiteral("%1 row %2: got %3, expected %4")
                    .arg(column)
                    .arg(i)
                    .arg(got[i].toString(), num::invariantText(expected[i]));
        }
        return {};
    }

    // The tube of the worked example: with r = 50 a right angle has a tangent of 50 and an arc of
    // 78.54, and no stretch shortens it.
    static bend::JobValues job() {
        bend::JobValues j;
        j.r = 50.0;
        j.d = 20.0;
        j.s = 0.0;
        return j;
    }

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    // Runs before every test, so each starts with a new database and a view that has no table set
    // yet.
    void init() {
        QVERIFY(m_db.make());
        m_view = std::make_unique<db::Cursor>(m_db.get());
    }

    void cleanup() {
        m_view.reset();
        m_db.reset();
    }

    void bendingTableInNrOrder_data() {
        QTest::addColumn<QList<double>>("numbers"); // Nr of the three points, in Nr order
        QTest::newRow("10 after 9") << QList<double>{1, 9, 10};
        // Zero, negative and fractional numbers must order the rows and do nothing else, so the
        // same results are expected as for 1, 9 and 10.
        QTest::newRow("numbers below 1 are only labels") << QList<double>{-1, 0, 0.5};
    }
    void bendingTableInNrOrder() {
        QFETCH(QList<double>, numbers);
        // Stored out of order: the last point first.
        insertPoint(numbers[2], 0, 0, 100);
        insertPoint(numbers[0], 100, 0, 0);
        insertPoint(numbers[1], 0, 100, 0);
        QVERIFY(m_view->setTable("koordinaten"));
        // Starts the run from the last row. It has to find the first by itself, and the position
        // checked at the end cannot be 0 just because nobody moved.
        m_view->moveLast();

        // Filled beforehand, so that a run which added to the old values would give 105 and not
        // 100.
        std::array<double, 3> runningAbs{5, 5, 5};
        const bend::RunOutcome outcome = bend::runBendingTable(*m_view, job(), runningAbs);

        const QList<std::pair<const char*, QList<double>>> expected = {
            {"Nr", numbers},         {"XA", {100, 100, 100}},       {"YA", {0, 100, 100}},
            {"ZA", {0, 0, 100}},     {"blxyz", {100, 100, 100}},    {"bw", {90, 90, 0}},
            {"vw", {0, 90, 0}},      {"vwa", {0, 90, 90}},          {"m", {50, 128.5, 257}},
            {"mzb", {50, 0, 50}},    {"biegeradius", {50, 50, 50}}, {"rohrdurch", {20, 20, 20}},
            {"streckung", {0, 0, 0}}};
        for (const auto& [column, values] : expected) {
            const QString diff = differs(column, values);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        QCOMPARE(outcome.fakt, std::optional<double>(2.5));
        // The longest segment, from which fakt follows here as 250 / 100 = 2.5.
        QCOMPARE(outcome.maxLength, std::optional<double>(100.0));
        QCOMPARE(runningAbs, (std::array<double, 3>{100, 100, 100}));
        QCOMPARE(m_view->position(), 0);
        QCOMPARE(m_view->value("Nr").toDouble(), numbers[0]);
        // The run must leave no pending edit in the view.
        QVERIFY(!m_view->isDirty());
    }

    // Only what was computed is written: a row whose X is empty keeps its old length, and
    // a number stored as locale text is read as the window shows it.
    void writesOnlyComputedValues() {
        insertPoint(1, "50,5", 0, 0); // text in a numeric column, as older files hold it
        insertPoint(2, Null, 100, 0);
        // An old length in the row that cannot be computed: it must still be 7 after the run,
        // neither emptied nor set to 0.
        QVERIFY(m_db->exec("update Koordinaten set blxyz = 7 where Nr = 2"));
        QVERIFY(m_view->setTable("Koordinaten"));

        std::array<double, 3> runningAbs{};
        bend::runBendingTable(*m_view, job(), runningAbs);

        const double E = std::nan("");
        // The comma text counts as 50.5. The bend of row 1 needs the direction of row 2 and stays
        // empty, while row 2, being the last, gets 0. YA of row 2 is still summed, as only its X
        // is missing.
        for (const auto& [column, values] : QList<std::pair<const char*, QList<double>>>{
                 {"blxyz", {50.5, 7}}, {"XA", {50.5, E}}, {"YA", {0, 100}}, {"bw", {E, 0}}}) {
            const QString diff = differs(column, values);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        // The empty X must remain empty in the file and not come back as a zero.
        QVERIFY(stored("X").at(1).isNull());
    }

    void emptyTableChangesNothing() {
        QVERIFY(m_view->setTable("Koordinaten"));
        std::array<double, 3> runningAbs{5, 5, 5};
        const bend::RunOutcome table = bend::runBendingTable(*m_view, job(), runningAbs);
        const bend::RunOutcome ybc = bend::runYbcMarks(*m_view, job());
        QVERIFY(!table.fakt && !ybc.fakt);
        QCOMPARE(runningAbs, (std::array<double, 3>{0, 0, 0})); // reset at the start of a run
        QCOMPARE(m_view->count(), 0);
        QCOMPARE(stored("Nr").size(), 0);
    }

    void ybcMarksInNrOrder() {
        // Stored as 10, 1, 9, so neither the order of entry nor a comparison as text, which puts
        // 10 before 9, gives the expected sums.
        insertYbc(10, 100, 0, 0);
        insertYbc(1, 100, 0, 90);
        insertYbc(9, 100, 90, 90);
        QVERIFY(m_view->setTable("Koordinaten"));
        m_view->moveLast();

        bend::JobValues j = job();
        // The stretch makes the arc 78.54 * 0.98 = 76.97, hence the marks 50, 127 and 254.
        j.s = 2.0;
        const bend::RunOutcome outcome = bend::runYbcMarks(*m_view, j);

        for (const auto& [column, values] : QList<std::pair<const char*, QList<double>>>{
                 {"vwa", {0, 90, 90}},
                 {"m", {50, 127, 254}},
                 {"mzb", {50, 0, 50}},
                 {"streckung", {2, 2, 2}},
                 {"biegeradius", {50, 50, 50}},
                 {"X", {7, 7, 7}}}) { // no coordinates on this route
            const QString diff = differs(column, values);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        QCOMPARE(outcome.fakt, std::optional<double>(2.5));
        QCOMPARE(m_view->position(), 0);
        QCOMPARE(m_view->value("Nr").toDouble(), 1.0);
    }
};

QTEST_GUILESS_MAIN(TstComputation)
#include "tst_computation.moc"
