// Bending table and Y-B-C marks: worked tubes, degenerate and unreadable rows, and random
// tubes checked against an independently computed developed length and against rotations.
#include "bend/BendTable.h"
#include "bend/RowColumns.h"
#include "bend/YbcMarks.h"
#include "platform/NumberText.h"

#include <QTest>
#include <cmath>
#include <map>
#include <random>

using bend::Num;

// Expected values per column, rows in order; NaN means "left as it was" (no new value).
using Expected = QMap<QString, QList<double>>;

namespace {

// Works in both directions: as an input it becomes an empty field through numOrEmpty, and as an
// expected value it makes mismatch demand that no result was written. NaN compares unequal even to
// itself, so it has to be recognised with std::isnan and not with ==.
const double E = std::numeric_limits<double>::quiet_NaN(); // empty field / no new value

Num numOrEmpty(double v) {
    return std::isnan(v) ? Num() : Num(v);
}

// Also called with plain doubles, which turn into a Num on the way in; such a value prints as a
// number, since only a Num without a value gives "empty".
QString text(const Num& v) {
    return v ? num::invariantText(*v) : QStringLiteral("empty");
}

// Compares one column; returns a description of the first difference, or nothing.
QString mismatch(const QString& column, const std::vector<Num>& actual,
                 const QList<double>& expected) {
    // The sizes must agree before the loop, which indexes expected by the length of actual. It
    // also means a case has to list a value or E for every row of a column it names.
    if (static_cast<qsizetype>(actual.size()) != expected.size())
        return QStringLiteral("%1: %2 rows, expected %3")
            .arg(column)
            .arg(actual.size())
            .arg(expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        const double want = expected[static_cast<qsizetype>(i)];
        // An expected E passes only if the result has no value at all; a result that holds NaN
        // fails here, and it fails against a number too, because a comparison with NaN is false.
        // The tolerance only absorbs binary noise, so an expected 128.5 has to match the rounded
        // result and not 128.54.
        const bool same =
            std::isnan(want) ? !actual[i] : actual[i] && std::fabs(*actual[i] - want) < 1e-9;
        if (!same)
            return QStringLiteral("%1 row %2: got %3, expected %4")
                .arg(column)
                .arg(i)
                .arg(text(actual[i]), text(numOrEmpty(want)));
    }
    return {};
}

// One result column of every row, found through the columns' shared table.
template <class Result, class Table>
std::vector<Num> column(const std::vector<Result>& rows, const Table& table, const QString& name) {
    // A table entry carries a pointer to the result member it writes, so the test reads results
    // through the same mapping it gets from the column table. An entry without such a pointer is
    // treated like an unknown name.
    const auto* entry = bend::findColumn(table, name.toStdString());
    std::vector<Num> out;
    if (!entry || !entry->write) return {Num(std::nan(""))}; // no such column: never matches
    for (const Result& r : rows)
        out.push_back(r.*(entry->write));
    return out;
}

// No value that is not a finite number may ever come out.
template <class Result, class Table>
QString nonFinite(const std::vector<Result>& rows, const Table& table, const Num& fakt) {
    // This covers the columns a case does not name in its expected values, which mismatch never
    // gets to see. An empty result is fine here; only a value that is present and infinite or NaN
    // is reported.
    if (fakt && !std::isfinite(*fakt)) return QStringLiteral("fakt not finite");
    for (const auto& entry : table)
        if (entry.write)
            for (size_t i = 0; i < rows.size(); ++i)
                if (const Num v = rows[i].*(entry.write); v && !std::isfinite(*v))
                    return QStringLiteral("%1 row %2 not finite").arg(entry.column).arg(i);
    return {};
}

// Takes the flat list in threes and drops an incomplete group at the end. The flag decides whether
// the numbers fill the absolute or the incremental fields; the other three stay empty, so the
// computation sees just one kind of entry.
std::vector<bend::PointRow> pointRows(const QList<double>& flat, bool absolut) {
    std::vector<bend::PointRow> rows;
    for (qsizetype i = 0; i + 2 < flat.size(); i += 3) {
        bend::PointRow row;
        (absolut ? row.xa : row.x) = numOrEmpty(flat[i]);
        (absolut ? row.ya : row.y) = numOrEmpty(flat[i + 1]);
        (absolut ? row.za : row.z) = numOrEmpty(flat[i + 2]);
        rows.push_back(row);
    }
    return rows;
}

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const Vec& a) {
    return std::sqrt(dot(a, a));
}
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Angle in radians, computed differently from the program (atan2 is exact near 0 and pi).
double angle(const Vec& a, const Vec& b) {
    // The cross product's norm is not negative, so the result lies between 0 and pi and carries no
    // turning direction. Nothing is divided by a length, so the vectors need not be normalised.
    return std::atan2(norm(cross(a, b)), dot(a, b));
}

// With the origin implied, n points make n segments and n - 1 bends, and row i of a table
// describes the segment that ends at points[i].
struct Tube {
    std::vector<Vec> points; // the centre line's points; the tube starts at the origin
    double r = 50.0;
};

// A random tube whose bends are clearly between 0 and 180 degrees and whose segments are
// not tiny, so that the rounded table can be held against exact geometry.
Tube randomTube(std::mt19937& rng) {
    // Every tube draws radius, point count and coordinates in turn from the caller's generator, so
    // another draw here changes all tubes after it. The standard fixes the numbers of mt19937 but
    // not those of the distributions, so a given seed can yield other tubes with another standard
    // library.
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::uniform_real_distribution<double> radius(20.0, 80.0);
    std::uniform_int_distribution<int> count(3, 12);
    const double pi = std::acos(-1.0);
    Tube tube;
    tube.r = radius(rng);
    const int n = count(rng);
    Vec previous{0, 0, 0};
    Vec previousSegment{0, 0, 0};
    while (static_cast<int>(tube.points.size()) < n) {
        // Elements in braces are evaluated left to right, so the three draws land in x, y and z in
        // a fixed order. Passed as function arguments, their order would be open.
        const Vec p{coord(rng), coord(rng), coord(rng)};
        const Vec v = sub(p, previous);
        // A rejected point leaves previous and previousSegment untouched, so the next try starts
        // again from the last accepted point.
        if (norm(v) < 50.0) continue;
        // The first segment has no bend before it; previousSegment is still the zero vector then
        // and has no direction to measure against.
        if (!tube.points.empty()) {
            const double bend = angle(previousSegment, v) * 180.0 / pi;
            if (bend < 5.0 || bend > 150.0) continue;
        }
        tube.points.push_back(p);
        previousSegment = v;
        previous = p;
    }
    return tube;
}

// Turns positions into steps, the first one measured from the origin: (100,0,0) and (100,100,0)
// become the rows (100,0,0) and (0,100,0).
std::vector<bend::PointRow> incrementalRows(const std::vector<Vec>& points) {
    std::vector<bend::PointRow> rows;
    Vec previous{0, 0, 0};
    for (const Vec& p : points) {
        bend::PointRow row;
        const Vec v = sub(p, previous);
        row.x = v[0];
        row.y = v[1];
        row.z = v[2];
        rows.push_back(row);
        previous = p;
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the function of the same name
// ending in _data. The two helpers above the slots are plain members, so they are not run on their
// own. Both coordinate tests share them, while the Y-B-C route has its own columns and check.
class TstBendTable : public QObject {
    Q_OBJECT

    void coordinateColumns() {
        // QFETCH finds these columns by name and type, so a change here needs the same change in
        // checkCoordinateCase. The rows stream their values in exactly this order, where the three
        // neighbouring flags are easy to swap unnoticed.
        QTest::addColumn<QList<double>>("points"); // x, y, z per row; NaN = empty field
        QTest::addColumn<bool>("absolut");
        QTest::addColumn<bool>("bendRight");
        QTest::addColumn<bool>("twistCcw");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("s");
        QTest::addColumn<Expected>("expected");
        QTest::addColumn<double>("fakt");
    }

    // A failing QVERIFY2 returns only from this helper, not from the slot that called it. That is
    // enough as long as the call stays the last statement of the slot.
    void checkCoordinateCase() {
        QFETCH(QList<double>, points);
        QFETCH(bool, absolut);
        QFETCH(bool, bendRight);
        QFETCH(bool, twistCcw);
        QFETCH(double, r);
        QFETCH(double, s);
        QFETCH(Expected, expected);
        QFETCH(double, fakt);

        bend::JobValues job;
        job.absolut = absolut;
        job.r = numOrEmpty(r);
        job.d = 20.0;
        job.s = numOrEmpty(s);
        job.bendRight = bendRight;
        job.twistCcw = twistCcw;
        // The function is found without its namespace because its arguments have types from bend.
        const bend::BendTableResult result = compute_bending_table(pointRows(points, absolut), job);

        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // These three totals belong to the whole table and not to a row, so the column table
            // cannot supply them. They add up the size of the steps per axis: a last segment of
            // -100 in z still counts as 100.
            if (it.key() == QLatin1String("running_abs")) {
                const std::vector<Num> ra(result.running_abs.begin(), result.running_abs.end());
                const QString diff = mismatch(it.key(), ra, it.value());
                QVERIFY2(diff.isEmpty(), qPrintable(diff));
                continue;
            }
            const QString diff =
                mismatch(it.key(), column(result.rows, bend::kPointColumns, it.key()), it.value());
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        // The expected values fit 250 divided by the longest segment, rounded to two places: 100
        // gives 2.5, and in the cosine cases a length of about 1138.5 gives 0.22. E stands for no
        // new value, as with an empty table.
        const QString faktDiff = mismatch("fakt", {result.fakt}, {fakt});
        QVERIFY2(faktDiff.isEmpty(), qPrintable(faktDiff));

        // The tube data go into every row as they are, or nowhere when a field is empty.
        const auto rows = static_cast<qsizetype>(result.rows.size());
        // The round brackets of QList<double>(rows, value) make one copy of the value per row. If
        // r or s is E, the whole column is expected to be empty.
        for (const auto& [name, value] :
             {std::pair{"biegeradius", r}, {"rohrdurch", 20.0}, {"streckung", s}}) {
            const QString diff = mismatch(name, column(result.rows, bend::kPointColumns, name),
                                          QList<double>(rows, value));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        const QString bad = nonFinite(result.rows, bend::kPointColumns, result.fakt);
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
    }

  private slots:
    // Qt Test calls this once before the first test. German writes a decimal comma, so the cases
    // run where the user's notation differs from the plain decimal point.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void workedTubes_data() {
        coordinateColumns();
        const QList<double> threeSegments{100, 0, 0, 0, 100, 0, 0, 0, 100};
        // At r = 50 a 90 degree bend has a tangent of 50 and an arc of 78.54. The marks are 100 -
        // 50 = 50, then 50 + 78.54 + 0 = 128.54, stored as 128.5, then 128.5 + 78.54 + 50 =
        // 257.04, stored as 257. Carrying 128.54 on would end at 257.1, so this case also pins the
        // rounding between rows. X stays E because incremental input is not written back.
        const Expected base{{"X", {E, E, E}},
                            {"XA", {100, 100, 100}},
                            {"YA", {0, 100, 100}},
                            {"ZA", {0, 0, 100}},
                            {"running_abs", {100, 100, 100}},
                            {"blxyz", {100, 100, 100}},
                            {"bw", {90, 90, 0}},
                            {"vw", {0, 90, 0}},
                            {"vwa", {0, 90, 90}},
                            {"m", {50, 128.5, 257}},
                            {"mzb", {50, 0, 50}}};

        // The worked tube with either option, with stretch, a U-turn and a single straight
        // are cases of the whole program (tests/cases); here the columns it must leave alone.
        QTest::newRow("three segments")
            << threeSegments << false << false << false << 50.0 << 0.0 << base << 2.5;
        // The twist keeps its sign in vw, while vwa is brought into the range of one turn: 0 - 90
        // becomes 270.
        QTest::newRow("third segment down")
            << QList<double>{100, 0, 0, 0, 100, 0, 0, 0, -100} << false << false << false << 50.0
            << 0.0 << Expected{{"vw", {0, -90, 0}}, {"vwa", {0, 270, 270}}} << 2.5;
        // Every bend turns the plane by a quarter the same way: the absolute twist goes round.
        const QList<double> staircase{100, 0, 0,   0, 100, 0, 0,   0,   100, 100, 0,
                                      0,   0, 100, 0, 0,   0, 100, 100, 0,   0};
        // Exactly 360 stays as it is and only a larger sum is reduced: 270 + 90 gives 360, and the
        // next quarter makes 450, shown as 90. The last row has no twist and repeats the running
        // value.
        QTest::newRow("absolute twist wraps past 360")
            << staircase << false << false << false << 50.0 << 0.0
            << Expected{{"vw", {0, 90, 90, 90, 90, 90, 0}}, {"vwa", {0, 90, 180, 270, 360, 90, 90}}}
            << 2.5;
        // The second flag, bendRight, flips the sign of every twist on the same staircase. At the
        // lower end 0 stays 0, and only the step below it wraps to 270.
        QTest::newRow("absolute twist wraps below 0")
            << staircase << false << true << false << 50.0 << 0.0
            << Expected{{"vw", {0, -90, -90, -90, -90, -90, 0}},
                        {"vwa", {0, 270, 180, 90, 0, 270, 270}}}
            << 2.5;
        QTest::newRow("absolute entry")
            << QList<double>{100, 0, 0, 100, 100, 0} << true << false << false << 50.0 << 0.0
            << Expected{{"X", {100, 0}},   {"Y", {0, 100}},
                        {"Z", {0, 0}},     {"XA", {E, E}},
                        {"bw", {90, 0}},   {"m", {50, 178.5}},
                        {"mzb", {50, 50}}, {"running_abs", {100, 100, 0}}}
            << 2.5;
        // Parallel and opposite segments whose cosine comes out just beyond +-1.
        QTest::newRow("cosine a hair above 1")
            << QList<double>{-73.1, 69.5, 52.8, -731, 695, 528} << false << false << false << 50.0
            << 0.0 << Expected{{"bw", {0, 0}}, {"vw", {0, 0}}} << 0.22;
        QTest::newRow("cosine a hair below -1")
            << QList<double>{-73.1, 69.5, 52.8, 731, -695, -528} << false << false << false << 50.0
            << 0.0 << Expected{{"bw", {180, 0}}, {"vw", {0, 0}}} << 0.22;
        // The middle straight is 30 - 50 - 50 = -70, and the negative length is kept and not cut
        // to zero. The mark follows it: 50 + 78.54 - 70 = 58.54, stored as 58.5, and then 58.5 +
        // 78.54 + 50 gives 187.
        QTest::newRow("segment shorter than its tangents")
            << QList<double>{100, 0, 0, 0, 30, 0, 0, 0, 100} << false << false << false << 50.0
            << 0.0 << Expected{{"m", {50, 58.5, 187}}, {"mzb", {50, -70, 50}}} << 2.5;
        QTest::newRow("empty table") << QList<double>{} << false << false << false << 50.0 << 0.0
                                     << Expected{{"running_abs", {0, 0, 0}}} << E;
    }
    void workedTubes() { checkCoordinateCase(); }

    // Rows that cannot be read or have no direction: the rest of the table is still made,
    // and what such rows show is what a workshop can bend from.
    void awkwardRows_data() {
        coordinateColumns();
        // The gap spreads differently per column. XA skips it and goes on from 100, and bw
        // recovers as soon as both neighbouring segments are readable. The running values m and
        // vwa stay empty to the end, since each needs the row before. Row 2 still lacks mzb
        // because the bend at its start is unknown.
        QTest::newRow("empty X: its row and the bends touching it stay as they were")
            << QList<double>{100, 0, 0, E, 100, 0, 0, 0, 100, 100, 0, 0, 0, 100, 0, 0, 0, 100}
            << false << false << false << 50.0 << 0.0
            << Expected{{"XA", {100, E, 100, 200, 200, 200}},
                        {"YA", {0, 100, 100, 100, 200, 200}},
                        {"running_abs", {200, 200, 200}},
                        {"blxyz", {100, E, 100, 100, 100, 100}},
                        {"bw", {E, E, 90, 90, 90, 0}},
                        {"vw", {0, E, E, 90, 90, 0}},
                        {"vwa", {0, E, E, E, E, E}},
                        {"m", {E, E, E, E, E, E}}, // a running sum cannot pass the gap
                        {"mzb", {E, E, E, 0, 0, 50}}}
            << 2.5;
        QTest::newRow("empty radius: no marks, no feeds")
            << QList<double>{100, 0, 0, 0, 100, 0, 0, 0, 100} << false << false << false << E << 0.0
            << Expected{{"bw", {90, 90, 0}}, {"m", {E, E, E}}, {"mzb", {E, E, E}}} << 2.5;
        // The marks equal those for a stretch of 0, yet the streckung column must stay empty,
        // which checkCoordinateCase tests for every case.
        QTest::newRow("empty stretch: arcs not shortened")
            << QList<double>{100, 0, 0, 0, 100, 0, 0, 0, 100} << false << false << false << 50.0
            << E << Expected{{"m", {50, 128.5, 257}}} << 2.5;
        // The bend stays on row 0, found by looking past the zero-length row to the next real
        // direction. That row has no bend or straight of its own and repeats the mark 50, so the
        // arc is counted once, in row 2.
        QTest::newRow("repeated point does nothing")
            << QList<double>{100, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100} << false << false << false
            << 50.0 << 0.0 << Expected{{"XA", {100, 100, 100, 100}}, {"blxyz", {100, 0, 100, 100}},
                                       {"bw", {90, 0, 90, 0}},       {"vw", {0, 0, 90, 0}},
                                       {"vwa", {0, 0, 90, 90}},      {"m", {50, 50, 128.5, 257}},
                                       {"mzb", {50, 0, 0, 50}}}
            << 2.5;
        QTest::newRow("first point at the origin")
            << QList<double>{0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100} << false << false << false
            << 50.0 << 0.0 << Expected{{"blxyz", {0, 100, 100, 100}}, {"bw", {0, 90, 90, 0}},
                                       {"vw", {0, 0, 90, 0}},         {"vwa", {0, 0, 90, 90}},
                                       {"m", {0, 50, 128.5, 257}},    {"mzb", {0, 50, 0, 50}}}
            << 2.5;
        QTest::newRow("repeated last point") << QList<double>{100, 0, 0, 0, 100, 0, 0, 0, 0}
                                             << false << false << false << 50.0 << 0.0
                                             << Expected{{"bw", {90, 0, 0}},
                                                         {"vw", {0, 0, 0}},
                                                         {"m", {50, 178.5, 178.5}},
                                                         {"mzb", {50, 50, 0}}}
                                             << 2.5;
        QTest::newRow("straight through a point: twist from the last real bend")
            << QList<double>{100, 0, 0, 0, 100, 0, 0, 100, 0, 0, 0, 100} << false << false << false
            << 50.0 << 0.0
            << Expected{{"bw", {90, 0, 90, 0}},
                        {"vw", {0, 0, 90, 0}},
                        {"vwa", {0, 0, 90, 90}},
                        {"m", {50, 178.5, 228.5, 357}},
                        {"mzb", {50, 50, 50, 50}}}
            << 2.5;
        QTest::newRow("U-turn in the middle: twist from the bend before it")
            << QList<double>{0, 100, 0, 100, 0, 0, -100, 0, 0, 0, 0, 100} << false << false << false
            << 50.0 << 0.0
            << Expected{{"bw", {90, 180, 90, 0}}, {"vw", {0, 0, -90, 0}}, {"vwa", {0, 0, 270, 270}}}
            << 2.5;
        // Squaring 1e200 passes the largest double, about 1.8e308, so the length and all that
        // depends on it must stay empty. XA only adds coordinates and is still valid.
        QTest::newRow("lengths beyond range are skipped, never infinite")
            << QList<double>{1e200, 0, 0, 0, 1e200, 0} << false << false << false << 50.0 << 0.0
            << Expected{{"XA", {1e200, 1e200}},
                        {"blxyz", {E, E}},
                        {"bw", {E, 0}},
                        {"m", {E, E}},
                        {"mzb", {E, E}}}
            << E;
    }
    void awkwardRows() { checkCoordinateCase(); }

    void ybcMarks_data() {
        QTest::addColumn<QList<double>>("rows"); // length, twist, bend per row; NaN = empty
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("s");
        QTest::addColumn<Expected>("expected");
        QTest::addColumn<double>("fakt");

        // The three-segment tube of the coordinate tests, given as length, twist and bend. Without
        // stretch it leads to the same marks 50, 128.5 and 257.
        const QList<double> sameTube{100, 0, 90, 100, 90, 90, 100, 0, 0};
        // The guide's warning: the feeds typed as lengths give another tube, whose bends overlap.
        QTest::newRow("feeds typed as lengths")
            << QList<double>{50, 0, 90, 0, 90, 90, 50, 0, 0} << 50.0 << 0.0
            << Expected{{"mzb", {0, -100, 0}}} << 5.0;
        // Stretch shortens the arcs alone: 78.54 * 0.98 = 76.97, so the second mark is 126.97,
        // stored as 127, and the third 127 + 76.97 + 50 = 253.97, stored as 254. The straights in
        // mzb do not change.
        QTest::newRow("stretch 2 percent")
            << sameTube << 50.0 << 2.0 << Expected{{"m", {50, 127, 254}}, {"mzb", {50, 0, 50}}}
            << 2.5;
        // Unlike the coordinate route, this one does not bring the running twist back into one
        // turn: 400 stays 400, and in the next case -390 stays -390.
        QTest::newRow("twists add up past 360") << QList<double>{100, 200, 90, 100, 200, 0} << 50.0
                                                << 0.0 << Expected{{"vwa", {200, 400}}} << 2.5;
        QTest::newRow("twists add up below 0") << QList<double>{100, -90, 90, 100, -300, 0} << 50.0
                                               << 0.0 << Expected{{"vwa", {-90, -390}}} << 2.5;
        QTest::newRow("first twist counts") << QList<double>{100, 30, 90, 100, 0, 0} << 50.0 << 0.0
                                            << Expected{{"vwa", {30, 30}}} << 2.5;
        QTest::newRow("U-turn: tangent length r")
            << QList<double>{100, 0, 180, 100, 0, 0} << 50.0 << 0.0
            << Expected{{"m", {50, 257.1}}, {"mzb", {50, 50}}} << 2.5;
        // With this route's decimal pi the tangent of a straight row is 8e-14, not 3e-15:
        // enough to tip a typed length that ends on a tie below it.
        QTest::newRow("own value of pi") << QList<double>{10.15, 0, 0} << 50.0 << 0.0
                                         << Expected{{"m", {10.1}}, {"mzb", {10.15}}} << 24.63;
        QTest::newRow("empty twist keeps the running twist")
            << QList<double>{100, 10, 90, 100, E, 90, 100, 5, 0} << 50.0 << 0.0
            << Expected{{"vwa", {10, E, 15}}, {"m", {50, 128.5, 257}}} << 2.5;
        // Row 1 lacks its own tangent, and row 2 lacks the tangent and arc of the bend before it,
        // so both lose mark and feed. The running twist needs no bend and goes on.
        QTest::newRow("empty bend: its marks and the next feed stay")
            << QList<double>{100, 0, 90, 100, 90, E, 100, 0, 0} << 50.0 << 0.0
            << Expected{{"vwa", {0, 90, 90}}, {"m", {50, E, E}}, {"mzb", {50, E, E}}} << 2.5;
        QTest::newRow("empty radius")
            << sameTube << E << 0.0 << Expected{{"m", {E, E, E}}, {"mzb", {E, E, E}}} << 2.5;
        // There is no longest segment to divide by, so no new fakt may come out, while the marks
        // are still computed as 0.
        QTest::newRow("zero lengths: fakt kept")
            << QList<double>{0, 0, 0, 0, 0, 0} << 50.0 << 0.0 << Expected{{"m", {0, 0}}} << E;
        QTest::newRow("empty table") << QList<double>{} << 50.0 << 0.0 << Expected{} << E;
    }
    void ybcMarks() {
        QFETCH(QList<double>, rows);
        QFETCH(double, r);
        QFETCH(double, s);
        QFETCH(Expected, expected);
        QFETCH(double, fakt);

        std::vector<bend::YbcRow> in;
        for (qsizetype i = 0; i + 2 < rows.size(); i += 3) {
            bend::YbcRow row;
            row.blxyz = numOrEmpty(rows[i]);
            row.vw = numOrEmpty(rows[i + 1]);
            row.bw = numOrEmpty(rows[i + 2]);
            in.push_back(row);
        }
        bend::JobValues job;
        job.r = numOrEmpty(r);
        job.d = 20.0;
        job.s = numOrEmpty(s);
        job.bendRight = true; // the options play no part on this route
        const bend::YbcMarksResult result = bend::compute_ybc_marks(in, job);

        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString diff =
                mismatch(it.key(), column(result.rows, bend::kYbcColumns, it.key()), it.value());
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        const QString faktDiff = mismatch("fakt", {result.fakt}, {fakt});
        QVERIFY2(faktDiff.isEmpty(), qPrintable(faktDiff));
        const auto n = static_cast<qsizetype>(result.rows.size());
        for (const auto& [name, value] :
             {std::pair{"biegeradius", r}, {"rohrdurch", 20.0}, {"streckung", s}}) {
            const QString diff = mismatch(name, column(result.rows, bend::kYbcColumns, name),
                                          QList<double>(n, value));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
        const QString bad = nonFinite(result.rows, bend::kYbcColumns, result.fakt);
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
    }

    // A mark carries on as it was stored (rounded), and an old mark stands in for one that
    // cannot be computed.
    void ybcCarriesStoredMarks() {
        // All twists and bends are zero, so there are no tangents or arcs and a mark is just the
        // stored mark before it plus the length. Row 2 gives E because nothing new is written
        // there, yet row 3 starts from its old 500 and reaches 600.
        std::vector<bend::YbcRow> in(4);
        for (bend::YbcRow& row : in)
            row.vw = row.bw = 0.0;
        in[0].blxyz = 100.06; // mark 100.1
        in[1].blxyz = 100.06; // 100.06 + 100.1 = 200.16: 200.2 (carried unrounded: 200.1)
        in[2].m = 500.0;      // no length: the old mark stays and is carried
        in[3].blxyz = 100.0;
        bend::JobValues job;
        job.r = 50.0;
        job.s = 0.0;
        const bend::YbcMarksResult result = bend::compute_ybc_marks(in, job);
        const QString diff =
            mismatch("m", column(result.rows, bend::kYbcColumns, "m"), {100.1, 200.2, E, 600});
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // On random tubes without stretch every mark is the length along the centre line up to
    // the start of its bend: straights shortened by the tangents, plus the arcs.
    void marksFollowTheDevelopedLength() {
        std::mt19937 rng(4711);
        for (int t = 0; t < 50; ++t) {
            const Tube tube = randomTube(rng);
            bend::JobValues job;
            job.r = tube.r;
            job.d = 20.0;
            job.s = 0.0;
            const auto rows = incrementalRows(tube.points);
            const bend::BendTableResult result = compute_bending_table(rows, job);

            const size_t n = rows.size();
            std::vector<Vec> seg;
            for (const auto& row : rows)
                seg.push_back({*row.x, *row.y, *row.z});
            // Traced on the three-segment tube with r = 50: row 0 expects 100 - 50 = 50 and leaves
            // along at 128.54; row 1 expects 128.54, row 2 257.08. The table says 257 there,
            // because it rounds between rows.
            double along = 0.0; // developed length up to the end of the previous bend
            double previousTangent = 0.0;
            for (size_t i = 0; i < n; ++i) {
                // In radians, so that radius times beta is the arc length. The last segment has no
                // bend after it; with beta 0 its mark is the end of the tube.
                const double beta = i + 1 < n ? angle(seg[i], seg[i + 1]) : 0.0;
                const double tangent = tube.r * std::tan(beta / 2.0);
                const double expected = along + norm(seg[i]) - previousTangent - tangent;
                QVERIFY(result.rows[i].m.has_value());
                // Each stored mark builds on a rounded one, so errors add up along the tube and
                // the bound grows with the row: 0.1 in the first, 0.6 in the sixth.
                QVERIFY2(std::fabs(*result.rows[i].m - expected) <= 0.1 * double(i + 1),
                         qPrintable(QStringLiteral("tube %1 row %2: m %3, developed %4")
                                        .arg(t)
                                        .arg(i)
                                        .arg(text(result.rows[i].m), text(expected))));
                along = expected + tube.r * beta;
                previousTangent = tangent;
            }
        }
    }

    // Turning the whole tube changes none of its bends or twists.
    void anglesSurviveRotation() {
        std::mt19937 rng(815);
        std::normal_distribution<double> gauss;
        for (int t = 0; t < 50; ++t) {
            const Tube tube = randomTube(rng);
            // Four normally distributed numbers scaled to length 1 form a unit quaternion that
            // favours no direction of rotation.
            double q[4] = {gauss(rng), gauss(rng), gauss(rng), gauss(rng)};
            const double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            for (double& c : q)
                c /= qn;
            const double w = q[0], x = q[1], y = q[2], z = q[3];
            // This form is a pure rotation only for a unit quaternion, hence the division above.
            // It does not mirror, which matters because a mirrored tube would have its twists with
            // the opposite sign.
            const double rot[3][3] = {
                {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
            std::vector<Vec> turnedPoints;
            for (const Vec& p : tube.points) {
                Vec o{};
                for (int i = 0; i < 3; ++i)
                    o[i] = rot[i][0] * p[0] + rot[i][1] * p[1] + rot[i][2] * p[2];
                turnedPoints.push_back(o);
            }

            bend::JobValues job;
            job.r = tube.r;
            job.s = 0.0;
            const auto a = compute_bending_table(incrementalRows(tube.points), job);
            // The turn is about the origin, where both tubes start, so the first segment turns
            // along with the rest and all angles between segments are kept.
            const auto b = compute_bending_table(incrementalRows(turnedPoints), job);
            for (size_t i = 0; i < a.rows.size(); ++i) {
                const QString where = QStringLiteral("tube %1 row %2: ").arg(t).arg(i);
                // All four values must be present before they are dereferenced below. The bound of
                // 0.0101 allows one rounding step of 0.01 plus binary noise.
                QVERIFY(a.rows[i].bw && b.rows[i].bw && a.rows[i].vw && b.rows[i].vw);
                // Rounding to 0.01 may fall either side of a tie after the turn.
                QVERIFY2(std::fabs(*a.rows[i].bw - *b.rows[i].bw) < 0.0101,
                         qPrintable(where + text(a.rows[i].bw) + " / " + text(b.rows[i].bw)));
                const double va = *a.rows[i].vw, vb = *b.rows[i].vw;
                // Without this, 179.99 against -179.99 would differ by 359.98 although both
                // describe nearly the same turn; comparing the sizes gives 0. Away from a half
                // turn the sign still counts.
                const bool nearHalfTurn = std::fabs(va) > 179.9; // +-180 are the same turn
                const double diff =
                    nearHalfTurn ? std::fabs(std::fabs(va) - std::fabs(vb)) : std::fabs(va - vb);
                QVERIFY2(diff < 0.0101, qPrintable(where + text(va) + " / " + text(vb)));
            }
        }
    }
};

// Supplies a main function with a QCoreApplication, so no display is needed. The moc file has to
// be included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstBendTable)
#include "tst_bendtable.moc"
