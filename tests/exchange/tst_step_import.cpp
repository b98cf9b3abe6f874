// Tubes written as STEP files and read back: corner points, radius and diameter, the bending
// table they give, and the files that are not one bent tube.
#include "TubeModels.h"
#include "bend/BendTable.h"
#include "bend/CentreLine.h"
#include "exchange/StepFaces.h"
#include "exchange/StepTube.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

using tubemodels::Point;
using tubemodels::Tube;

Q_DECLARE_METATYPE(Tube)

namespace {

// The worked example: three segments at right angles, R 50, d 20.
Tube threePoints() {
    Tube t;
    t.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}};
    return t;
}

// Ten bends at assorted angles in all three directions, far from the origin.
Tube tenBends() {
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

class TstStepImport : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }

  private slots:
    void initTestCase() { tubemodels::quietLibrary(); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void readsTube_data() {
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
        Tube sBend;
        sBend.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {200, 100, 0}};
        QTest::newRow("two bends without a straight between") << sBend << "MM";
        Tube onlyBends;
        onlyBends.points = {{0, 0, 0}, {50, 0, 0}, {50, 100, 0}, {100, 100, 0}};
        QTest::newRow("bends at both ends") << onlyBends << "MM";
    }
    void readsTube() {
        QFETCH(Tube, tube);
        QFETCH(QString, unit);
        const QString file = path("tube.step");
        QVERIFY(tubemodels::writeStep({tube}, file, unit.toLatin1().constData()));
        if (unit == QLatin1String("INCH")) { // the file really holds inches
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().contains("INCH"));
        }

        const exchange::TubeImport read = exchange::importStepTube(file);
        QVERIFY2(read.tube, qPrintable(read.error));
        std::vector<Point> points = read.tube->points;
        QCOMPARE(points.size(), tube.points.size());
        // Either end may come first.
        if (std::hypot(points[0][0] - tube.points[0][0], points[0][1] - tube.points[0][1],
                       points[0][2] - tube.points[0][2]) > 1e-3)
            std::reverse(points.begin(), points.end());
        for (size_t i = 0; i < points.size(); ++i)
            for (int a = 0; a < 3; ++a)
                QVERIFY2(std::abs(points[i][a] - tube.points[i][a]) < 1e-6,
                         qPrintable(QStringLiteral("point %1 axis %2: %3 instead of %4")
                                        .arg(i)
                                        .arg(a)
                                        .arg(points[i][a], 0, 'g', 17)
                                        .arg(tube.points[i][a], 0, 'g', 17)));
        QVERIFY(read.tube->bendRadius);
        QVERIFY(std::abs(*read.tube->bendRadius / tube.bendRadius - 1) < 1e-9);
        QVERIFY(std::abs(read.tube->diameter / tube.diameter - 1) < 1e-9);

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
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("said");

        QTest::newRow("box: no tube faces") << "box" << QStringList{"keine Rohrflächen"};
        QTest::newRow("two tubes") << "two tubes" << QStringList{"mehrere Rohre"};
        QTest::newRow("bend of another radius")
            << "other radius" << QStringList{"Biegung 2", "60 mm", "50 mm", "veränderlicher"};
        QTest::newRow("axis misses the bend")
            << "miss" << QStringList{"gerade", "Biegung", "0,05 mm"};
        QTest::newRow("text") << "text" << QStringList{"kein lesbares STEP-Modell"};
        QTest::newRow("0 bytes") << "empty" << QStringList{"leer"};
        QTest::newRow("random bytes") << "random" << QStringList{"kein lesbares STEP-Modell"};
        QTest::newRow("cut in half") << "truncated" << QStringList{"kein lesbares STEP-Modell"};
        QTest::newRow("missing") << "missing" << QStringList{"nicht öffnen"};
        // A damaged model on which the library itself dies (found by fuzzing).
        QTest::newRow("crashes the library") << "crash" << QStringList{"kein lesbares STEP-Modell"};
    }
    void refusesFile() {
        QFETCH(QString, kind);
        QFETCH(QStringList, said);
        const QString file = path("bad.step");
        auto writeBytes = [&](const QByteArray& bytes) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        Tube threeBends;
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
        } else if (kind == QLatin1String("miss")) {
            threeBends.shiftedStraight = 1;
            threeBends.shift = 0.05;
            QVERIFY(tubemodels::writeStep({threeBends}, file));
        } else if (kind == QLatin1String("text")) {
            writeBytes("Rohr 1: 100, 0, 0\nRohr 2: 100, 100, 0\n");
        } else if (kind == QLatin1String("empty")) {
            writeBytes({});
        } else if (kind == QLatin1String("random")) {
            QRandomGenerator random(16);
            QByteArray bytes(20000, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(256));
            writeBytes(bytes);
        } else if (kind == QLatin1String("crash")) {
            QFile f(qEnvironmentVariable("TORVELIN_TEST_DATA") +
                    QStringLiteral("/step_corpus/library_crash.step"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            writeBytes(f.readAll());
        } else if (kind == QLatin1String("truncated")) {
            const QString whole = path("whole.step");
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

    // A read that does not end in time is stopped, and says so.
    void stopsAReadThatTakesTooLong() {
        const QString file = path("tube.step");
        QVERIFY(tubemodels::writeStep({tenBends()}, file));
        QCOMPARE(exchange::readFacesIsolated(file.toStdString(), 1).end,
                 exchange::ChildEnd::TimedOut);
        const exchange::IsolatedRead read = exchange::readFacesIsolated(file.toStdString(), 60000);
        QCOMPARE(read.end, exchange::ChildEnd::Done);
        QCOMPARE(read.faces.bends.size(), size_t(10));
    }
};

QTEST_GUILESS_MAIN(TstStepImport)
#include "tst_step_import.moc"
