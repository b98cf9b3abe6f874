// The bending table computed in memory against the same points stored and computed in a
// working table: the export's bytes must not tell them apart.
#include "bend/CentreLine.h"
#include "bend/ComputedTable.h"
#include "bend/JobDocument.h"
#include "bend/TableCsv.h"
#include "bend/TableExport.h"
#include "platform/NumberText.h"
#include "support/TempDatabase.h"

#include <QTest>
#include <cmath>
#include <vector>

namespace {

// Every Case is one job as it would be entered, tube data as text, and it goes down two paths.
// throughWorkingTable drives a JobDocument over the database and reads the rows back, while
// inMemory hands the same values to computedTable. The test slot then renders both row lists with
// tableCsv, under one locale and one springback law, and compares the bytes. The cases run one
// after the other over a single database made in initTestCase, where the German locale for texts
// such as "35,5" is set first.
struct Case {
    const char* name = "";
    std::vector<bend::PointLine> points = {}; // a point table (empty: the centre line below)
    std::vector<bend::Point3> centreLine = {};
    bool absolut = false, bendRight = false, twistCcw = false;
    const char* radius = "40";
    const char* diameter = "20";
    const char* stretch = "0";
};

// Without nr the point carries no number of its own, which is not the same as the number 0; only
// the second case passes numbers.
bend::PointLine at(double x, double y, double z, std::optional<double> nr = std::nullopt) {
    return {nr, {x, y, z}};
}

// Each entry names only the fields that differ from the defaults in Case, and they must stay in
// the order Case declares them. The list is static, so the returned reference stays valid after
// the call.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {.name = "ten bends about all three axes",
         .points = {at(120, 0, 0), at(0, 90, 0), at(0, 0, 150), at(-80, 0, 0), at(0, -60, 40),
                    at(0, 0, 110), at(140, 20, 0), at(0, 100, -30), at(-60, 0, -90), at(0, 70, 0),
                    at(200, 0, 0)},
         .stretch = "1,5"},
        {.name = "numbers of their own, out of order, with a repeated and a zero step",
         .points = {at(100, 0, 0, 30), at(0, 0, 0, 10), at(0, 60, 0, 20), at(0, 60, 0, 25),
                    at(70, 0, 50, 5)},
         .bendRight = true,
         .twistCcw = true,
         .radius = "35,5",
         .diameter = "18",
         .stretch = "2"},
        {.name = "absolute points from the origin",
         .points = {at(0, 0, 0), at(100, 0, 0), at(100, 100, 0), at(100, 100, 100),
                    at(0, 100, 100)},
         .absolut = true,
         .twistCcw = true},
        {.name = "a straight tube", .points = {at(50, 0, 0), at(50, 0, 0)}},
        {.name = "a centre line with noise",
         .centreLine = {{10, 10, 10},
                        {310.000000000006, 10, 10},
                        {310, 210.0000001, 10},
                        {310, 210, 160},
                        {-40, 210, 160}},
         .bendRight = true,
         .radius = "45",
         .diameter = "20,5"},
    };
    return all;
}

// The table as "&berechnen" leaves it in the working table, in the steps the main window and
// earlier versions of the command line took.
std::vector<bend::TableRow> throughWorkingTable(db::Database& database, const Case& c) {
    bend::JobDocument job(&database);
    job.keepSteps(false);
    job.start();
    job.setBendRight(c.bendRight);
    job.setTwistCcw(c.twistCcw);
    const QString r = QString::fromUtf8(c.radius), d = QString::fromUtf8(c.diameter),
                  s = QString::fromUtf8(c.stretch);
    if (!c.centreLine.empty()) {
        job.takeCentreLine(c.centreLine, std::nullopt, 0);
    } else {
        job.setAbsolut(c.absolut);
        db::Error error;
        job.appendPoints(c.points, error);
    }
    job.setTubeData(r, d, s);
    job.compute_bending_table();
    return bend::readTableRows(*job.workingView());
}

std::vector<bend::TableRow> inMemory(const Case& c) {
    bend::JobValues job;
    // A centre line counts as absolute although its Case leaves absolut false. The stored path
    // calls takeCentreLine without setAbsolut, so the mode has to be supplied here for both tables
    // to describe the same job.
    job.absolut = c.absolut || !c.centreLine.empty();
    job.bendRight = c.bendRight;
    job.twistCcw = c.twistCcw;
    job.r = num::fromText(QString::fromUtf8(c.radius));
    job.d = num::fromText(QString::fromUtf8(c.diameter));
    job.s = num::fromText(QString::fromUtf8(c.stretch));
    // The running position is local and starts at the origin, so no case begins where the one
    // before it ended.
    std::array<double, 3> running{0, 0, 0};
    return bend::computedTable(
        c.centreLine.empty()
            ? bend::freshRows(bend::enteredPoints(c.points, c.absolut, std::nullopt, running))
            : bend::freshRows(bend::centreLineRows(c.centreLine)),
        job);
}

} // namespace

class TstComputedTable : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;

  private slots:
    void initTestCase() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_db.make());
    }

    void sameBytesAsTheWorkingTable() {
        const QLocale locale(QLocale::German, QLocale::Germany);
        // Springback points put the bend angle through one more column of its own.
        const std::vector<bend::SpringbackPoint> law{{30, 33}, {90, 96}, {180, 188}};
        for (const Case& c : cases()) {
            const std::vector<bend::TableRow> stored = throughWorkingTable(*m_db, c);
            // Two empty tables would give equal bytes and prove nothing. The shortest case, the
            // straight tube, has two points, so more than one row is expected from every case.
            QVERIFY2(stored.size() > 1, c.name);
            const std::vector<bend::TableRow> computed = inMemory(c);
            const QByteArray expected = bend::tableCsv(stored, locale, law);
            const QByteArray got = bend::tableCsv(computed, locale, law);
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1:\n%2\nin the working table:\n%3")
                                    .arg(QLatin1String(c.name), QString::fromUtf8(got),
                                         QString::fromUtf8(expected))));
        }
    }
};

// Nothing here creates a widget, so the main without a GUI is enough.
QTEST_GUILESS_MAIN(TstComputedTable)
#include "tst_computedtable.moc"
