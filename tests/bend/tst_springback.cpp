// The springback law: the machine angle for a wanted angle, from the measured points.
#include "bend/Springback.h"

#include <QTest>
#include <cmath>

using Points = std::vector<bend::SpringbackPoint>;
// QVariant carries the test data, so the list type must be registered before addColumn and QFETCH
// can use it.
Q_DECLARE_METATYPE(Points)

class TstSpringback : public QObject {
    Q_OBJECT

  private slots:
    void machineAngle_data() {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("wanted");
        QTest::addColumn<double>("machine");
        const Points two{{90, 93}, {45, 46}};
        QTest::newRow("none: unchanged") << Points{} << 87.5 << 87.5;
        QTest::newRow("one point: proportional") << Points{{90, 93}} << 45.0 << 46.5;
        QTest::newRow("one point beyond it") << Points{{90, 93}} << 120.0 << 124.0;
        QTest::newRow("through the origin") << two << 0.0 << 0.0;
        // Below the smallest point the line runs from the origin to (45, 46): 30 * 46 / 45 is
        // about 30.67.
        QTest::newRow("below the first point") << two << 30.0 << 30.0 * 46 / 45;
        QTest::newRow("on a point") << two << 45.0 << 46.0;
        // 60 lies between 45 and 90 once sorted; the slope is (93 - 46) / (90 - 45), giving about
        // 61.67.
        QTest::newRow("between points, given unsorted") << two << 60.0 << 46.0 + 15 * 47.0 / 45;
        QTest::newRow("beyond the last: its slope") << two << 135.0 << 93.0 + 45 * 47.0 / 45;
        QTest::newRow("three points, middle segment")
            << Points{{30, 31}, {120, 126}, {90, 94}} << 100.0 << 94.0 + 10 * 32.0 / 30;
        QTest::newRow("three points, beyond")
            << Points{{30, 31}, {120, 126}, {90, 94}} << 150.0 << 126.0 + 30 * 32.0 / 30;
        QTest::newRow("negative wanted angle mirrored") << Points{{90, 93}} << -90.0 << -93.0;
        // Used as a support, (0, 5) would give 49 here, halfway between 5 and 93.
        QTest::newRow("a point at 0 is left out") << Points{{0, 5}, {90, 93}} << 45.0 << 46.5;
        // Two points at 90 would span a segment of zero width, whose slope divides by zero.
        QTest::newRow("the same wanted angle twice: the first counts")
            << Points{{90, 93}, {90, 99}} << 90.0 << 93.0;
    }

    // QCOMPARE compares doubles with a small relative tolerance, so the last bits may differ.
    void machineAngle() {
        QFETCH(Points, points);
        QFETCH(double, wanted);
        QFETCH(double, machine);
        QCOMPARE(bend::machineAngle(points, wanted), machine);
    }

    // Shown to a hundredth of a degree, without a negative zero.
    void shownToAHundredth() {
        // 90.25 * 93 / 90 is 93.2583, rounded to 93.26.
        QCOMPARE(bend::shownMachineAngle({{90, 93}}, 90.25), 93.26);
        QCOMPARE(bend::shownMachineAngle({{90, 93}}, 0.0001), 0.0);
        // -0.0 equals 0.0 in a comparison, so only the sign bit shows the difference.
        QVERIFY(!std::signbit(bend::shownMachineAngle({{90, 93}}, -0.0001)));
    }
};

QTEST_APPLESS_MAIN(TstSpringback)
#include "tst_springback.moc"
