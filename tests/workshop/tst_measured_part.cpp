// A measured part against its design, and the loop of parts a simulated bender makes better.
#include "bend/CentreLine.h"
#include "bend/MeasuredPart.h"
#include "bend/PointsText.h"
#include "bend/Store.h"
#include "exchange/StepFaces.h"
#include "platform/NumberText.h"
#include "support/MeasuredLoop.h"
#include "support/SimulatedBender.h"
#include "support/TempDatabase.h"
#include "workshop/CorrectionStore.h"
#include "workshop/SpringbackStore.h"

#include "platform/UndoStack.h"
#include <QFile>
#include <QTest>
#include <cmath>
#include <tuple>

using bend::ComparedRow;
using bend::PartComparison;
using support::Point;

namespace {

using namespace measuredloop;

// The measured points as the window takes them: written by the arm, read by the point reader.
std::vector<Point> throughCsv(const std::vector<Point>& points) {
    const bend::PointsRead read = bend::readPointsText(support::armCsv(points));
    std::vector<Point> out;
    for (const bend::PointLine& line : read.points)
        out.push_back(line.xyz);
    return out;
}

double worst(const PartComparison& c) {
    double w = 0;
    for (const ComparedRow& r : c.rows)
        w = std::max({w, std::abs(r.feedDifference()), std::abs(r.twistDifference()),
                      std::abs(r.angleDifference())});
    return w;
}

} // namespace

class TstMeasuredPart : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;

    // One part bent with what the store now holds for the job, measured and compared.
    PartComparison bendAndCompare(const support::SimulatedBender& bender,
                                  const QString& material = kSteel) {
        const std::vector<bend::TableRow> design = designTable(job());
        const auto rows =
            bend::machineRows(design, workshop::springbackPoints(*m_db, kMachine, material),
                              workshop::jobCorrections(*m_db, kJob));
        return bend::compareMeasuredPart(design, throughCsv(bender.bend(rows, material)), job());
    }

    // "Korrektur übernehmen" from a part's comparison, onto `steps`.
    void takeCorrection(const PartComparison& c, undo::Stack& steps,
                        const QString& material = kSteel) {
        const bend::PartCorrection correction =
            bend::correctionFrom(c, workshop::springbackPoints(*m_db, kMachine, material),
                                 workshop::jobCorrections(*m_db, kJob));
        auto* step = new undo::Command(QStringLiteral("Korrektur übernehmen"));
        QString why;
        QVERIFY2(workshop::storePartCorrection(*m_db, kJob, kMachine, material, correction, {},
                                               step, &why),
                 qPrintable(why));
        steps.push(step);
    }

  private slots:
    void init() { QVERIFY(m_db.make()); }
    void cleanup() { m_db.reset(); }

    // The design's table holds what the part was drawn with: the comparison's ground truth.
    void designTableIsTheDrawnPart() {
        const std::vector<bend::TableRow> design = designTable(job());
        QCOMPARE(design.size(), kDesign.size());
        for (size_t i = 0; i < design.size(); ++i) {
            // The table rounds its lengths to a tenth before it takes the tangents off.
            QVERIFY(std::abs(*design[i].mzb - kDesign[i][0]) <= 0.05);
            QCOMPARE(*design[i].vw, kDesign[i][1]);
            QCOMPARE(*design[i].bw, kDesign[i][2]);
        }
    }

    void partsComeWithinToleranceByCorrections() {
        const bend::Tolerances tolerances;
        undo::Stack steps;
        const support::SimulatedBender bender = machine();
        const PartComparison first = bendAndCompare(bender);
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.rows.size(), kDesign.size());
        QVERIFY(!bend::partWithinTolerance(first, tolerances));
        // Each bend comes back short by the springback, each straight long by the feed error.
        for (size_t i = 0; i + 1 < first.rows.size(); ++i) {
            QVERIFY2(first.rows[i].angleDifference() < -1, qPrintable(QString::number(i)));
            QVERIFY(first.rows[i].feedDifference() > 0.7);
            if (i > 0) QVERIFY(std::abs(first.rows[i].twistDifference() - 0.7) < 0.2);
        }

        takeCorrection(first, steps);
        const PartComparison second = bendAndCompare(machine(8));
        QVERIFY(bend::partWithinTolerance(second, tolerances));

        takeCorrection(second, steps);
        const PartComparison third = bendAndCompare(machine(9));
        QVERIFY2(worst(third) <= tolerances.angle / 2, qPrintable(QString::number(worst(third))));
        QVERIFY(worst(third) <= tolerances.feed / 2);

        // Both corrections are taken back by two steps: the store holds nothing again, and the
        // part bent then is the first one.
        steps.undo();
        steps.undo();
        QVERIFY(workshop::springbackPoints(*m_db, kMachine, kSteel).empty());
        QVERIFY(workshop::jobCorrections(*m_db, kJob).empty());
        const PartComparison again = bendAndCompare(bender);
        QCOMPARE(worst(again), worst(first));
        steps.redo();
        QVERIFY(bend::partWithinTolerance(bendAndCompare(machine(8)), tolerances));
    }

    // The same loop with the first part as a scanner's model of it: a STEP file made by gmsh
    // from the simulated part turned and moved on the table (data/make_measured_step.sh), read
    // through the STEP import. It shows what the arm's points of the same part show.
    void scannedModelCorrectsLikeMeasuredPoints() {
        const QString data = qEnvironmentVariable("TORVELIN_TEST_DATA");
        const exchange::TubeImport read = exchange::tubeFromRead(exchange::readFacesIsolated(
            (data + QStringLiteral("/measured_part.step")).toStdString(),
            exchange::kReadTimeoutMs));
        QVERIFY2(read.tube, qPrintable(read.error));
        QCOMPARE(*read.tube->bendRadius, 40.0);
        const std::vector<bend::TableRow> design = designTable(job());
        const PartComparison scanned = bend::compareMeasuredPart(design, read.tube->points, job());
        QVERIFY2(scanned.ok(), qPrintable(scanned.error));
        QVERIFY(!bend::partWithinTolerance(scanned, {}));

        QFile csv(data + QStringLiteral("/measured_part.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const bend::PointsRead arm = bend::readPointsBytes(csv.readAll());
        QVERIFY(arm.ok());
        std::vector<Point> points;
        for (const bend::PointLine& line : arm.points)
            points.push_back(line.xyz);
        const PartComparison measured = bend::compareMeasuredPart(design, points, job());
        for (size_t i = 0; i < design.size(); ++i) {
            QVERIFY(std::abs(scanned.rows[i].feedDifference() - measured.rows[i].feedDifference()) <
                    0.1);
            QVERIFY(std::abs(scanned.rows[i].twistDifference() -
                             measured.rows[i].twistDifference()) < 0.05);
            QVERIFY(std::abs(scanned.rows[i].angleDifference() -
                             measured.rows[i].angleDifference()) < 0.05);
        }

        undo::Stack steps;
        takeCorrection(scanned, steps);
        QVERIFY(bend::partWithinTolerance(bendAndCompare(machine(8)), {}));
    }

    // The springback points a part gives are the machine's for that material only, and points
    // for angles the design does not bend stay as they were.
    void correctionKeepsOtherPointsAndMaterials() {
        undo::Stack steps;
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO [Rueckfederung] VALUES "
                                          "('M1', 'Stahl', 150, 160), ('M1', 'Stahl', 90, 91), "
                                          "('M1', 'Edelstahl', 90, 99)")));
        takeCorrection(bendAndCompare(machine()), steps);
        const auto steel = workshop::springbackPoints(*m_db, kMachine, kSteel);
        QCOMPARE(steel.size(), size_t(6)); // 30, 45, 60, 90, 120 and the old 150
        QCOMPARE(
            std::count_if(steel.begin(), steel.end(), [](const auto& p) { return p.wanted == 90; }),
            1);
        QVERIFY(std::count(steel.begin(), steel.end(), bend::SpringbackPoint{150, 160}) == 1);
        QCOMPARE(workshop::springbackPoints(*m_db, kMachine, QStringLiteral("Edelstahl")),
                 (std::vector<bend::SpringbackPoint>{{90, 99}}));
        // The two bends of 90 degrees share one point, set from both: 90 asks for about
        // (90 + 0.4) / 0.97.
        for (const auto& p : steel)
            if (p.wanted == 90) QVERIFY(std::abs(p.machine - 90.4 / 0.97) < 0.1);
    }

    // Feeds, twists and angles do not depend on where the part lay, nor on the end it was
    // measured from.
    void comparisonIsFreeOfThePartsPlace_data() {
        QTest::addColumn<Point>("axis");
        QTest::addColumn<double>("turn");
        QTest::addColumn<Point>("offset");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("turned and moved")
            << Point{1, 2, 3} << 137.0 << Point{500, -80, 1200} << false;
        QTest::newRow("upside down") << Point{1, 0, 0} << 180.0 << Point{0, 0, 0} << false;
        QTest::newRow("from the other end") << Point{0, 1, 1} << 40.0 << Point{-20, 7, 3} << true;
    }
    void comparisonIsFreeOfThePartsPlace() {
        QFETCH(Point, axis);
        QFETCH(double, turn);
        QFETCH(Point, offset);
        QFETCH(bool, reversed);
        support::SimulatedBender lying = machine();
        lying.noise = 0;
        const PartComparison flat = bendAndCompare(lying);
        lying.axis = axis;
        lying.turn = turn;
        lying.offset = offset;
        const std::vector<bend::TableRow> design = designTable(job());
        std::vector<Point> points = lying.bend(bend::machineRows(design, {}, {}), kSteel);
        if (reversed) std::reverse(points.begin(), points.end());
        const PartComparison placed = bend::compareMeasuredPart(design, throughCsv(points), job());
        QVERIFY2(placed.ok(), qPrintable(placed.error));
        for (size_t i = 0; i < flat.rows.size(); ++i) {
            QVERIFY(std::abs(placed.rows[i].feedDifference() - flat.rows[i].feedDifference()) <
                    0.02);
            QVERIFY(std::abs(placed.rows[i].twistDifference() - flat.rows[i].twistDifference()) <
                    0.02);
            QVERIFY(std::abs(placed.rows[i].angleDifference() - flat.rows[i].angleDifference()) <
                    0.02);
        }
    }

    void tolerancesDecideEachValue_data() {
        QTest::addColumn<double>("feed");
        QTest::addColumn<double>("twist");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("within"); // feed, twist, angle: 1 within, 0 outside
        QTest::newRow("all within") << 0.49 << -0.5 << 0.3 << "111";
        QTest::newRow("feed out") << -0.51 << 0.0 << 0.0 << "011";
        QTest::newRow("twist round the turn") << 0.0 << 359.6 << 0.0 << "111";
        QTest::newRow("twist out") << 0.0 << 181.0 << 0.0 << "101";
        QTest::newRow("angle out") << 0.0 << 0.0 << 0.6 << "110";
    }
    void tolerancesDecideEachValue() {
        QFETCH(double, feed);
        QFETCH(double, twist);
        QFETCH(double, angle);
        QFETCH(QString, within);
        const ComparedRow row{1, {100, 10, 90}, {100 + feed, 10 + twist, 90 + angle}};
        const std::array<bool, 3> in = bend::withinTolerance(row, {});
        QCOMPARE(QString::number(in[0]) + QString::number(in[1]) + QString::number(in[2]), within);
    }

    void measurementThatDoesNotFitIsRefused() {
        const std::vector<bend::TableRow> design = designTable(job());
        std::vector<Point> points = machine().bend(bend::machineRows(design, {}, {}), kSteel);
        points.pop_back();
        QVERIFY(bend::compareMeasuredPart(design, points, job())
                    .error.contains(QStringLiteral("7 Punkte, der Auftrag braucht 8")));
        points.push_back(points.back()); // one point measured twice
        QCOMPARE(bend::compareMeasuredPart(design, points, job()).error,
                 QStringLiteral("Die gemessenen Punkte 7 und 8 fallen zusammen."));
        std::vector<bend::TableRow> stale = design;
        stale[2].bw.reset();
        QVERIFY(bend::compareMeasuredPart(stale, points, job())
                    .error.contains(QStringLiteral("berechnen")));
    }

    // Without a machine or a material the springback points have nowhere to go, and the
    // unsaved job's name is the next new job's too: nothing is stored at all.
    void correctionNeedsMachineAndMaterial() {
        const PartComparison c = bendAndCompare(machine());
        const bend::PartCorrection correction = bend::correctionFrom(c, {}, {});
        for (const auto& [jobName, machineName, material] :
             {std::tuple{kJob, QString(), kSteel}, std::tuple{kJob, kMachine, QStringLiteral("  ")},
              std::tuple{QStringLiteral("Kestralux"), kMachine, kSteel}}) {
            undo::Command step;
            QString why;
            QVERIFY(!workshop::storePartCorrection(*m_db, jobName, machineName, material,
                                                   correction, {}, &step, &why));
            QVERIFY(!why.isEmpty());
            QCOMPARE(step.childCount(), 0);
        }
        QVERIFY(workshop::jobCorrections(*m_db, kJob).empty());
        QVERIFY(workshop::springbackPoints(*m_db, kMachine, kSteel).empty());
    }
};

QTEST_GUILESS_MAIN(TstMeasuredPart)
#include "tst_measured_part.moc"
