// Tubes written as STEP files and read back: corner points, radius and diameter, the bending
// table they give, and the files that are not one bent tube.
#include "TubeModels.h"
#include "bend/BendTable.h"
#include "bend/CentreLine.h"
#include "exchange/StepFaces.h"
#include "exchange/StepScan.h"
#include "exchange/StepTube.h"
#include "platform/NumberText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

using tubemodels::Point;
using tubemodels::Tube;

// Lets a Tube travel in a QVariant, which `addColumn<Tube>` and `QFETCH(Tube, ...)` rely on. The
// macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Tube)

namespace {

// The worked example: three segments at right angles, R 50, d 20.
Tube threePoints() {
    // Radius and diameter come from the defaults of `Tube`. A 90° bend of R 50 takes 50 mm off
    // both its legs, so the 100 mm middle leg is used up (100 - 50 - 50 = 0) and the two arcs
    // meet, in different planes.
    Tube t;
    t.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
    return t;
}

// Ten bends at assorted angles in all three directions, far from the origin.
Tube tenBends() {
    // Twelve points less the two free ends make ten bends. The tests that read this tube through a
    // child process compare with that 10, so adding or removing a point means changing them too.
    Tube t;
    t.points = {{12.5, -40, 7},     {312.5, -40, 7},    {512.5, 210, 7},    {512.5, 360, 307},
                {212.5, 560, 357},  {162.5, 560, 757},  {-187.5, 260, 807}, {-237.5, -140, 707},
                {112.5, -340, 507}, {312.5, -340, 107}, {712.5, -140, 57},  {912.5, 260, 207}};
    t.bendRadius = 42.5;
    t.diameter = 17.2;
    return t;
}

// The bending table a user would get from these points typed in absolute mode.
bend::BendTableResult tableOf(const std::vector<Point>& points, double r, double d) {
    // Runs nominal and imported points through the same calculation, so a difference between two
    // tables can come from the points, radius or diameter alone. The absolute coordinates are all
    // that is copied into the rows, which is why `job.absolut` must be set.
    std::vector<bend::PointRow> rows;
    for (const bend::PointResult& p : bend::centreLineRows(points)) {
        bend::PointRow row;
        row.xa = p.xa;
        row.ya = p.ya;
        row.za = p.za;
        rows.push_back(row);
    }
    bend::JobValues job;
    job.absolut = true;
    job.r = r;
    job.d = d;
    job.s = 0.0;
    return bend::compute_bending_table(rows, job);
}

} // namespace

// Import tests driven mostly by tables: a `_data` slot lists the rows, and the slot of the same
// name runs once per row. Files live in `m_dir`, which is replaced before each run, so a fixed
// name such as "tube.step" never meets a file left by an earlier row.
class TstStepImport : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Gives a name inside the current directory without creating the file; valid once `init` has
    // run.
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

  private slots:
    void initTestCase() {
        tubemodels::quietLibrary();
        // The refusal texts are matched with decimal commas ("0,05 mm", "0,5°"), so the locale is
        // fixed here instead of being left to the machine.
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    }

    void init() {
        // Assigning the new directory destroys the previous one, and QTemporaryDir then deletes
        // its files. A failed check in `init` makes Qt Test skip the run it was meant for.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readsTube_data() {
        // The values streamed into a row must follow the order and types of these columns. A plain
        // literal such as "MM" is stored as a QString.
        QTest::addColumn<Tube>("tube");
        QTest::addColumn<QString>("unit");

        QTest::newRow("three points") << threePoints() << "MM";
        QTest::newRow("ten bends in 3D") << tenBends() << "MM";
        Tube hollow = threePoints();
        hollow.inner = 16;
        QTest::newRow("hollow") << hollow << "MM";
        QTest::newRow("inches") << tenBends() << "INCH";
        Tube split = tenBends();
        split.splitFaces = true;
        split.inner = 12;
        QTest::newRow("faces split at seams, hollow") << split << "MM";
        // Both bends lie in one plane and turn opposite ways. The 100 mm leg between them is just
        // their two 50 mm tangent lengths, so no cylinder separates the arcs.
        Tube sBend;
        sBend.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {200, 100, 0}};
        QTest::newRow("two bends without a straight between") << sBend << "MM";
        // The end legs measure 50 mm and the middle one 100 mm, exactly what the two R 50 bends
        // consume. The tube therefore has no straight at all, and its ends must be found from the
        // bends.
        Tube onlyBends;
        onlyBends.points = {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {100, 100, 0}};
        QTest::newRow("bends at both ends") << onlyBends << "MM";
        // The faces as many CAD programs write a swept tube.
        Tube oneBend;
        // The second leg (0, 80, 60) is 100 mm long and square to the first, giving a 90° bend in
        // a slanting plane with straights of 70 mm and 50 mm left over.
        oneBend.points = {{0, 0, 0}, {120, 0, 0}, {120, 80, 60}};
        oneBend.surfaces = Tube::Surfaces::Swept;
        QTest::newRow("one bend, extrusion and revolution") << oneBend << "MM";
        // The row above holds its own copy of the tube, so the variable can be changed and used
        // again.
        oneBend.surfaces = Tube::Surfaces::BSpline;
        QTest::newRow("one bend, B-splines") << oneBend << "MM";
        Tube sweptTen = tenBends();
        sweptTen.surfaces = Tube::Surfaces::Swept;
        QTest::newRow("ten bends, extrusion and revolution") << sweptTen << "INCH";
        // (The library's B-spline conversion fails on some of its own pipe's bends, so the
        // pipe is the three-point tube.)
        Tube pipe = threePoints();
        pipe.surfaces = Tube::Surfaces::Pipe;
        QTest::newRow("three points, one pipe sweep as B-splines") << pipe << "MM";
        Tube splineTen = tenBends();
        splineTen.surfaces = Tube::Surfaces::BSpline;
        splineTen.inner = 12;
        QTest::newRow("ten bends, B-splines, hollow") << splineTen << "MM";
    }
    void readsTube() {
        QFETCH(Tube, tube);
        QFETCH(QString, unit);
        const QString file = path("tube.step");
        QVERIFY(tubemodels::writeStep({tube}, file, unit.toLatin1().constData()));
        // Without this check an INCH row would also pass if the writer ignored the unit and wrote
        // millimetres.
        if (unit == QLatin1String("INCH")) { // the file really holds inches
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("INCH"));
        }
        // The file really holds the surface kinds the row is about.
        const QString kinds = tubemodels::surfaceKinds(file);
        // Guards against a false pass: if the writer fell back to cylinders and tori, the import
        // would succeed without having recognised the other surfaces. Swept tubes must show both
        // kinds, extrusions for the straights and revolutions for the bends.
        if (tube.surfaces != Tube::Surfaces::Analytic) {
            QVERIFY2(!kinds.contains("Cylinder") && !kinds.contains("Torus"), qPrintable(kinds));
            const bool swept = tube.surfaces == Tube::Surfaces::Swept;
            const QStringList wanted =
                swept ? QStringList{"Extrusion", "Revolution"} : QStringList{"BSpline"};
            for (const QString& kind : wanted)
                QVERIFY2(kinds.contains(kind), qPrintable(kinds));
        }

        const exchange::TubeImport read = exchange::importStepTube(file);
        // Passing the error text along makes a failed row say why the import refused the tube. The
        // check also has to come before `read.tube` is dereferenced.
        QVERIFY2(read.tube, qPrintable(read.error));
        std::vector<Point> points = read.tube->points;
        // Comes before the loops, which index both lists with the same `i`; a failed comparison
        // leaves the test here.
        QCOMPARE(points.size(), tube.points.size());
        // Either end may come first.
        if (std::hypot(points[0][0] - tube.points[0][0], points[0][1] - tube.points[0][1],
                       points[0][2] - tube.points[0][2]) > 1e-3)
            std::reverse(points.begin(), points.end());
        // The 1e-3 mm above merely decides the direction; the points themselves must agree within
        // 1e-6 mm on each axis, also for files written in inches.
        for (size_t i = 0; i < points.size(); ++i)
            for (int a = 0; a < 3; ++a)
                QVERIFY2(std::abs(points[i][a] - tube.points[i][a]) < 1e-6,
                         qPrintable(QStringLiteral("point %1 axis %2: %3 instead of %4")
                                        .arg(i)
                                        .arg(a)
                                        .arg(points[i][a], 0, 'g', 17)
                                        .arg(tube.points[i][a], 0, 'g', 17)));
        QVERIFY(read.tube->bendRadius);
        // A relative tolerance: for R 50 it allows about 0.00000005 mm.
        QVERIFY(std::abs(*read.tube->bendRadius / tube.bendRadius - 1) < 1e-9);
        QVERIFY(std::abs(read.tube->diameter / tube.diameter - 1) < 1e-9);

        // Uses `points` after any reversal, since a tube described from its other end would list
        // its bends in the opposite order.
        const bend::BendTableResult want = tableOf(tube.points, tube.bendRadius, tube.diameter);
        const bend::BendTableResult got =
            tableOf(points, *read.tube->bendRadius, read.tube->diameter);
        QCOMPARE(got.rows.size(), want.rows.size());
        for (size_t i = 0; i < want.rows.size(); ++i) {
            const bend::PointResult &g = got.rows[i], &w = want.rows[i];
            QCOMPARE(g.blxyz, w.blxyz);
            QCOMPARE(g.bw, w.bw);
            QCOMPARE(g.vw, w.vw);
            QCOMPARE(g.m, w.m);
            QCOMPARE(g.mzb, w.mzb);
        }
        QCOMPARE(got.fakt, want.fakt);
    }

    void refusesFile_data() {
        // `kind` selects the branch of `refusesFile` that makes the file. `said` holds fragments
        // that must all occur in the error text, so the rest of the wording may change freely.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("said");

        QTest::newRow("box: no tube faces") << "box" << QStringList{"keine Rohrflächen"};
        QTest::newRow("two tubes") << "two tubes" << QStringList{"mehrere Rohre"};
        // Messages count bends from 1: the radii 50, 60, 50 make the second bend the odd one.
        QTest::newRow("bend of another radius")
            << "other radius" << QStringList{"Biegung 2", "60 mm", "50 mm", "veränderlicher"};
        QTest::newRow("axis misses the bend")
            << "miss" << QStringList{"gerade", "Biegung", "0,05 mm"};
        QTest::newRow("conical reducer")
            << "cone" << QStringList{"1 Fläche(n)", "weder Zylinder noch Torus"};
        // Its circles shrink along it: no straight and no bend, whatever surface it is.
        QTest::newRow("conical reducer, B-splines")
            << "cone as B-splines" << QStringList{"1 Fläche(n)", "weder Zylinder noch Torus"};
        QTest::newRow("diameter steps from 20 to 16 mm")
            << "step" << QStringList{"Rohrdurchmesser ändert sich", "16 mm und 20 mm"};
        // Corners without a bend arc: the reason, and where the corner is.
        QTest::newRow("hollow, 90° corner without arc")
            << "sharp 90 hollow"
            << QStringList{"knickt bei X 100 mm, Y 0 mm, Z 0 mm scharf um 90°",
                           "fehlt der Biegebogen"};
        QTest::newRow("solid, 20° corner without arc")
            << "sharp 20" << QStringList{"knickt bei X 100 mm, Y 0 mm, Z 0 mm scharf um 20°"};
        // So slight that the two pieces' ends touch.
        QTest::newRow("solid, 8° corner without arc")
            << "sharp 8" << QStringList{"knickt bei X 100 mm, Y 0 mm, Z 0 mm scharf um 8°"};
        QTest::newRow("straights butt-joined side by side")
            << "jog" << QStringList{"Stücke 1 und 2", "nicht auf einer Achse", "0,05 mm"};
        QTest::newRow("three straights from one point") << "star" << QStringList{"mehr als zwei"};
        QTest::newRow("closed ring") << "ring" << QStringList{"ringförmig"};
        QTest::newRow("full circle") << "torus" << QStringList{"Biegung 1 ist ein voller Kreis"};
        // Two 90° bends of R 50 with 100 mm between their corners share the centre (50, 50, 0), so
        // their arcs join into a single half circle, reported as one bend.
        QTest::newRow("U-turn") << "u-turn" << QStringList{"Biegung 1 wendet das Rohr um 180°"};
        // The corner of bend 1 is at X 200, Y 0 and its arc ends 50 mm further on, at Y 50. There
        // the next straight starts, tilted by 0.5°, and there the message places the kink.
        QTest::newRow("straight leaves its bend at an angle")
            << "kink"
            << QStringList{"Stück 2 schließt nicht tangential an Biegung 1 an",
                           "knickt bei X 200 mm, Y 50 mm, Z 0 mm um 0,5°"};
        // Refused after a look at its names, before the reader would parse it for seconds.
        QTest::newRow("loose points, no surface") << "points" << QStringList{"keine Rohrflächen"};
        QTest::newRow("text") << "text" << QStringList{"kein lesbares STEP-Modell"};
        QTest::newRow("0 bytes") << "empty" << QStringList{"leer"};
        QTest::newRow("random bytes") << "random" << QStringList{"kein lesbares STEP-Modell"};
        QTest::newRow("cut in half") << "truncated" << QStringList{"kein lesbares STEP-Modell"};
        // No branch below handles this kind, so nothing is written and the path names a file that
        // does not exist.
        QTest::newRow("missing") << "missing" << QStringList{"nicht öffnen"};
        // A damaged model on which the library itself dies (found by fuzzing).
        QTest::newRow("crashes the library") << "crash" << QStringList{"kein lesbares STEP-Modell"};
    }
    void refusesFile() {
        QFETCH(QString, kind);
        QFETCH(QStringList, said);
        const QString file = path("bad.step");
        // The QFile is closed, and with that flushed, when the lambda returns, so the import finds
        // all the bytes on disk.
        auto writeBytes = [&](const QByteArray& bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        Tube threeBends;
        // Base for the defects in a single place. Its second straight, index 1, lies between bends
        // 1 and 2 and keeps 100 mm between the arcs when both have R 50.
        threeBends.points = {
            {0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {200, 200, 200}, {400, 200, 300}};
        if (kind == QLatin1String("box")) {
            QVERIFY(tubemodels::writeBoxStep(file));
        } else if (kind == QLatin1String("two tubes")) {
            Tube other = threePoints();
            other.offset = {0, 0, 500};
            QVERIFY(tubemodels::writeStep({threePoints(), other}, file));
        } else if (kind == QLatin1String("other radius")) {
            threeBends.bendRadii = {50, 60, 50};
            QVERIFY(tubemodels::writeStep({threeBends}, file));
        } else if (kind == QLatin1String("kink")) {
            threeBends.tiltedStraight = 1;
            threeBends.tilt = 0.5;
            QVERIFY(tubemodels::writeStep({threeBends}, file));
        } else if (kind == QLatin1String("miss")) {
            // A sideways move of 0.05 mm leaves the straight parallel to its old axis, so the
            // fault is pure distance and no angle; the message must quote the same figure.
            threeBends.shiftedStraight = 1;
            threeBends.shift = 0.05;
            QVERIFY(tubemodels::writeStep({threeBends}, file));
        } else if (kind.startsWith(QLatin1String("cone")) || kind == QLatin1String("step") ||
                   kind == QLatin1String("star") || kind == QLatin1String("torus")) {
            // The kind is handed on unchanged as the shape's name, so these strings must match
            // those `writeShapeStep` knows.
            QVERIFY(tubemodels::writeShapeStep(kind, file));
        } else if (kind.startsWith(QLatin1String("sharp")) || kind == QLatin1String("jog")) {
            Tube sharp;
            sharp.sharpCorners = true;
            const double a = (kind == QLatin1String("sharp 8") ? 8 : 20) * M_PI / 180;
            if (kind == QLatin1String("sharp 90 hollow")) {
                sharp.points = {{0, 0, 0}, {100, 0, 0}, {100, 150, 0}};
                sharp.inner = 16;
            } else if (kind == QLatin1String("sharp 20") || kind == QLatin1String("sharp 8")) {
                // The second leg is 150 mm long and turned by `a` from the X axis. For 20° it ends
                // near (240.95, 51.30, 0), with the corner at X 100 as the message must report.
                sharp.points = {
                    {0, 0, 0}, {100, 0, 0}, {100 + 150 * std::cos(a), 150 * std::sin(a), 0}};
            } else {
                // The three points lie on one line, so there is no corner; the sideways shift of
                // the second straight is the whole defect.
                sharp.points = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
                sharp.shiftedStraight = 1;
                sharp.shift = 0.05;
            }
            QVERIFY(tubemodels::writeStep({sharp}, file));
        } else if (kind == QLatin1String("ring")) {
            Tube ring;
            // Starts and ends at the origin, midway along one side of a rectangle, so the last
            // straight runs into the first and no free end remains.
            ring.points = {{0, 0, 0},      {200, 0, 0},  {200, 200, 0},
                           {-200, 200, 0}, {-200, 0, 0}, {0, 0, 0}};
            QVERIFY(tubemodels::writeStep({ring}, file));
        } else if (kind == QLatin1String("u-turn")) {
            Tube u;
            u.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
            QVERIFY(tubemodels::writeStep({u}, file));
        } else if (kind == QLatin1String("points")) {
            QVERIFY(tubemodels::writeManyPointsStep(file, 1000, false));
        } else if (kind == QLatin1String("text")) {
            writeBytes("Rohr 1: 100, 0, 0\nRohr 2: 100, 100, 0\n");
        } else if (kind == QLatin1String("empty")) {
            writeBytes({});
        } else if (kind == QLatin1String("random")) {
            // The fixed seed gives the same bytes on every run, so a failure can be repeated.
            QRandomGenerator random(16);
            QByteArray bytes(20000, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(256));
            writeBytes(bytes);
        } else if (kind == QLatin1String("crash")) {
            // TORVELIN_TEST_DATA must name the test data directory; otherwise the open below fails
            // and the row with it.
            QFile f(qEnvironmentVariable("TORVELIN_TEST_DATA") +
                    QStringLiteral("/step_corpus/library_crash.step"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            writeBytes(f.readAll());
        } else if (kind == QLatin1String("truncated")) {
            const QString whole = path("whole.step");
            // The complete model goes to a file of its own, and the first half of its bytes
            // becomes the file under test: a proper beginning that breaks off.
            QVERIFY(tubemodels::writeStep({tenBends()}, whole));
            QFile f(whole);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            writeBytes(bytes.left(bytes.size() / 2));
        }

        const exchange::TubeImport read = exchange::importStepTube(file);
        QVERIFY(!read.tube);
        QVERIFY(!read.error.isEmpty());
        for (const QString& part : said)
            QVERIFY2(read.error.contains(part), qPrintable(read.error));
    }

    // A model of planes only is refused by the scan of its names with just what the full
    // read of the model says about it.
    void scanRefusesWithTheFullReadsReason() {
        const QString file = path("boxes.step");
        QVERIFY(tubemodels::writeManyBoxesStep(file, 200000));
        QCOMPARE(exchange::scanStepFile(file), exchange::SurfaceScan::NoTubeSurface);
        // Goes straight to the full read, past the scan. Comparing the whole texts below then
        // shows that users get the same answer whichever of the two refuses the file.
        const exchange::TubeImport full = exchange::tubeFromRead(
            exchange::readFacesIsolated(file.toStdString(), exchange::kReadTimeoutMs));
        QVERIFY2(full.error.contains("keine Rohrflächen"), qPrintable(full.error));
        QCOMPARE(exchange::importStepTube(file).error, full.error);
    }

    // The read without waiting: the caller's event loop runs while the child reads, the
    // answer comes with `finished`, and a cancelled read's child is gone at once.
    void readsWhileTheEventLoopRuns() {
        const QString file = path("tube.step");
        QVERIFY(tubemodels::writeStep({tenBends()}, file));
        // Reading starts with construction. The limit of ten minutes keeps a slow machine from
        // turning this into a timeout test.
        exchange::ChildRead read(file.toStdString(), 600000);
        QSignalSpy finished(&read, &exchange::ChildRead::finished);
        bool ranWhileReading = false;
        // A zero timer fires once the event loop gets its turn, inside the wait below. It records
        // whether the child was still reading then; a read that blocked the caller would leave the
        // flag false.
        QTimer::singleShot(0, this, [&] { ranWhileReading = read.running(); });
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 600000);
        QVERIFY(ranWhileReading);
        QCOMPARE(read.result().end, exchange::ChildEnd::Done);
        QCOMPARE(read.result().faces.bends.size(), size_t(10));
    }
    void cancelStopsTheChild() {
        // Junk the library chews on for seconds.
        const QString file = path("junk.step");
        // The size matters: the child must still be busy when `cancel` is called, or the test
        // would prove nothing.
        QVERIFY(tubemodels::writeManyPointsStep(file, 1500000));
        exchange::ChildRead read(file.toStdString(), 600000);
        QSignalSpy finished(&read, &exchange::ChildRead::finished);
        QVERIFY(read.running());
        // Taken before the cancel, because the process is looked up by this number afterwards.
        const int child = read.childId();
        // Signal 0 delivers nothing; `kill` merely reports whether the process exists.
        QCOMPARE(::kill(child, 0), 0); // reading
        read.cancel();
        QVERIFY(!read.running());
        // A killed child that nobody has waited for still counts as existing, so ESRCH shows that
        // `cancel` has also collected it.
        QCOMPARE(::kill(child, 0), -1); // stopped and gone, not left behind
        QCOMPARE(errno, ESRCH);
        // Gives a `finished` that might still be queued the chance to arrive, so that the count of
        // 0 means something.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(read.result().end, exchange::ChildEnd::Failed);
    }

    // A read that does not end in time is stopped, and says so.
    void stopsAReadThatTakesTooLong() {
        const QString file = path("tube.step");
        QVERIFY(tubemodels::writeStep({tenBends()}, file));
        // One millisecond is too short for starting a child and reading ten bends, so the time
        // limit is sure to strike.
        const exchange::IsolatedRead stopped = exchange::readFacesIsolated(file.toStdString(), 1);
        QCOMPARE(stopped.end, exchange::ChildEnd::TimedOut);
        const QString said = exchange::tubeFromRead(stopped).error;
        // The text speaks of 30 seconds although this read was given 1 ms: it is not worked out
        // from the limit passed in.
        QVERIFY2(said.contains(QStringLiteral("länger als 30 Sekunden")), qPrintable(said));
        // The same file read with a minute's limit succeeds, which shows that the time and not the
        // model ended the first read.
        const exchange::IsolatedRead read = exchange::readFacesIsolated(file.toStdString(), 60000);
        QCOMPARE(read.end, exchange::ChildEnd::Done);
        QCOMPARE(read.faces.bends.size(), size_t(10));
    }
};

// Runs the tests under a QCoreApplication, without a display, yet with the event loop that the
// timer and `finished` need. The include below brings in the moc output, needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstStepImport)
#include "tst_step_import.moc"
