// Target legs and the correction of radius and stretch from one measured 90-degree bend.
#include "platform/NumberText.h"
#include "workshop/Calibration.h"

#include <QTest>

using workshop::CalibrationTexts;

// Feeds texts as typed into the calibration functions and compares the texts that come back, so
// parsing, rounding and formatting are tested together with the geometry. The data-driven tests
// pair a slot with its _data twin, which Qt Test finds by name. In the main one, calibrationStart
// fills arc and targets, measured legs are then entered, and calibrationCorrect derives radius and
// stretch from them. The other two cover START with unusable input and the springback point.
class TestCalibration : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other slots. The expected texts use a decimal comma, so they depend on
    // this locale being set first.
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    // A piece of 1000 mm, tube 20, radius 50, bend starting at 300 mm.
    void startThenCorrect_data() {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("im1");
        QTest::addColumn<QString>("im2");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("stretch");
        // The message repeats the radius and stretch texts; an empty radius therefore leaves two
        // spaces after the equals sign.
        QTest::addColumn<QString>("message");

        // Leg 1 is 2 mm over its target of 360, so the radius becomes 50 + 2 = 52. The arc is then
        // 81.68 and the expected leg 2 is 1000 - 300 - 81.68 + 52 + 10 = 680.32, rounded to 680.
        // Stretch is (690 - 680) / 680 = 1.47 %.
        QTest::newRow("legs longer: larger radius, stretched")
            << true << "362"
            << "690"
            << "52"
            << "1,47"
            << "Biegeradius Ist = 52 Materialstreckung = 1,47 %";
        // The expected leg is rounded to whole millimetres (681), the target was not.
        QTest::newRow("exactly the targets") << true << "360"
                                             << "681,5"
                                             << "50"
                                             << "0,07"
                                             << "Biegeradius Ist = 50 Materialstreckung = 0,07 %";
        QTest::newRow("leg 2 as expected") << true << "360"
                                           << "681"
                                           << "50"
                                           << "0"
                                           << "Biegeradius Ist = 50 Materialstreckung = 0 %";
        // A shortfall lowers the radius too: 50 - 0.5 = 49.5. The expected leg is 681.75, rounded
        // up to 682, and (670 - 682) / 682 gives -1.76 %.
        QTest::newRow("leg 2 shorter") << true << "359,5"
                                       << "670"
                                       << "49,5"
                                       << "-1,76"
                                       << "Biegeradius Ist = 49,5 Materialstreckung = -1,76 %";
        // No target yet: the radius is empty and counts as 0 (arc 0, leg 710).
        QTest::newRow("before START") << false << "362"
                                      << "690"
                                      << ""
                                      << "-2,82"
                                      << "Biegeradius Ist =  Materialstreckung = -2,82 %";
        // Without a usable leg 2 the stretch is reported as 0, while the radius is still found
        // from leg 1.
        QTest::newRow("leg 2 empty") << true << "362"
                                     << ""
                                     << "52"
                                     << "0"
                                     << "Biegeradius Ist = 52 Materialstreckung = 0 %";
        QTest::newRow("leg 2 not a number") << true << "362"
                                            << "x"
                                            << "52"
                                            << "0"
                                            << "Biegeradius Ist = 52 Materialstreckung = 0 %";
        // Zero is a valid number, unlike an empty text, so it goes through the formula: (0 - 680)
        // / 680 = -100 %.
        QTest::newRow("leg 2 zero") << true << "362"
                                    << "0"
                                    << "52"
                                    << "-100"
                                    << "Biegeradius Ist = 52 Materialstreckung = -100 %";
        // Targets exist here, but without a measured leg 1 the radius stays empty and counts as 0,
        // giving the same -2,82 as the row before START.
        QTest::newRow("leg 1 not a number") << true << "abc"
                                            << "690"
                                            << ""
                                            << "-2,82"
                                            << "Biegeradius Ist =  Materialstreckung = -2,82 %";
    }

    void startThenCorrect() {
        QFETCH(bool, start);
        QFETCH(QString, im1);
        QFETCH(QString, im2);
        QFETCH(QString, radius);
        QFETCH(QString, stretch);
        QFETCH(QString, message);

        CalibrationTexts t;
        t.am = QStringLiteral("1000");
        t.d = QStringLiteral("20");
        t.r = QStringLiteral("50");
        t.sb = QStringLiteral("300");
        if (start) {
            t = workshop::calibrationStart(t);
            // Quarter circle: 50 * pi / 2. Target 1 is 300 + 50 + 10 (half the tube), and target 2
            // is 1000 - 300 - 78.54 + 60 = 681.46, shown as 681,5.
            QCOMPARE(t.s, QStringLiteral("78,5398163397448"));
            QCOMPARE(t.sm1, QStringLiteral("360"));
            QCOMPARE(t.sm2, QStringLiteral("681,5"));
            QCOMPARE(t.im1, QStringLiteral("0"));
            QCOMPARE(t.im2, QStringLiteral("0"));
        }
        // Must follow START, which resets both measured legs to 0.
        t.im1 = im1;
        t.im2 = im2;

        const workshop::CalibrationResult result = workshop::calibrationCorrect(t);
        QCOMPARE(result.radius, radius);
        QCOMPARE(result.stretch, stretch);
        QCOMPARE(result.message, message);
        // The window keeps what was typed and shown; only the arc follows the radius found.
        QCOMPARE(result.texts.sm1, t.sm1);
        QCOMPARE(result.texts.im2, im2);
        QCOMPARE(result.texts.r, QStringLiteral("50"));
        // 52 * pi / 2, the arc of the corrected radius, although the radius text itself stays at
        // 50.
        if (radius == QLatin1String("52"))
            QCOMPARE(result.texts.s, QStringLiteral("81,6814089933346"));
    }

    // START with a radius that is no number: arc and target 1 keep their texts, target 2 is
    // computed from the arc shown and a tangent of 0.
    void startSkipsWhatHasNoNumber() {
        CalibrationTexts t;
        t.am = QStringLiteral("1000");
        t.d = QStringLiteral("20");
        t.r = QStringLiteral("fünfzig");
        t.sb = QStringLiteral("300");
        t.s = QStringLiteral("100");
        t.sm1 = QStringLiteral("alt");
        t.sm2 = QStringLiteral("alt");
        t.im1 = QStringLiteral("362");

        CalibrationTexts out = workshop::calibrationStart(t);
        QCOMPARE(out.s, QStringLiteral("100"));
        QCOMPARE(out.sm1, QStringLiteral("alt"));
        // 1000 - 300 - 100 + 0 + 10: only the half tube is added, since the tangent is 0.
        QCOMPARE(out.sm2, QStringLiteral("610"));
        QCOMPARE(out.im1, QStringLiteral("0"));

        t.am.clear(); // and now target 2 cannot be computed either
        out = workshop::calibrationStart(t);
        QCOMPARE(out.sm2, QStringLiteral("alt"));
    }

    // The springback point from the angle measured on the released test bend.
    void springbackOfTheTestBend_data() {
        QTest::addColumn<QString>("measured");
        QTest::addColumn<double>("machine"); // -1: no point
        // The missing angle is added on top of 90: 90 + (90 - 87) = 93.
        QTest::newRow("sprang back to 87") << "87" << 93.0;
        QTest::newRow("decimal comma") << "88,5" << 91.5;
        QTest::newRow("no springback") << "90" << 90.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("a letter") << "8x" << -1.0;
        // Both ends, 0 and 180, are numbers but yield no point.
        QTest::newRow("zero") << "0" << -1.0;
        QTest::newRow("straight") << "180" << -1.0;
    }
    void springbackOfTheTestBend() {
        QFETCH(QString, measured);
        QFETCH(double, machine);
        const auto point = workshop::testBendSpringback(measured);
        if (machine < 0) {
            QVERIFY(!point);
            return;
        }
        // QVERIFY leaves the function on failure, so an empty result is not dereferenced below.
        QVERIFY(point);
        QCOMPARE(point->wanted, 90.0);
        QCOMPARE(point->machine, machine);
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestCalibration)
#include "tst_calibration.moc"
