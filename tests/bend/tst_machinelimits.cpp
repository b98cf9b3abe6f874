// The marks of bends that break a machine's limits: the table of cases.
#include "bend/MachineLimits.h"
#include "platform/NumberText.h"

#include <QTest>

using Rows = std::vector<bend::TableRow>;
using Marks = std::vector<bend::LimitMark>;
// Lets addColumn and QFETCH carry the limits through a QVariant.
Q_DECLARE_METATYPE(bend::MachineLimits)

namespace {

// Nr, mark, feed, bend as the bending table holds them.
bend::TableRow row(double nr, double m, double mzb, double bw) {
    bend::TableRow r;
    r.nr = nr;
    r.m = m;
    r.mzb = mzb;
    r.bw = bw;
    return r;
}

// %1 takes the straight found, %2 the least one allowed.
const QString kStraight = QStringLiteral("Gerade vor der Biegung %1 mm: die Spannbacke der "
                                         "Maschine braucht mindestens %2 mm.");

} // namespace

class TstMachineLimits : public QObject {
    Q_OBJECT

  private slots:
    // The expected texts need the decimal comma, as in "100,5°".
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void marks_data() {
        QTest::addColumn<bend::MachineLimits>("limits");
        QTest::addColumn<Marks>("marks");
        // Feeds 50, 20 and 50; bends 90, 120 and none; 320 mm of tube.
        const bend::MachineLimits none;
        QTest::newRow("no limits") << none << Marks{};
        // Each limit equals the rows' extreme value (feed 20, bend 120, length 320), so a value
        // right at its limit earns no mark.
        QTest::newRow("all kept") << bend::MachineLimits{20, 120, 320} << Marks{};
        QTest::newRow("straight too short before bend 2")
            << bend::MachineLimits{30, {}, {}} << Marks{{"2", kStraight.arg("20", "30")}};
        // Row 3's feed of 50 is under 60 too, but its bend is 0, so only rows 1 and 2 are marked.
        QTest::newRow("the last straight has no bend after it")
            << bend::MachineLimits{60, {}, {}}
            << Marks{{"1", kStraight.arg("50", "60")}, {"2", kStraight.arg("20", "60")}};
        // The row holds -120: the size of the angle counts, and the text shows it without its
        // sign.
        QTest::newRow("bend too large")
            << bend::MachineLimits{{}, 100.5, {}}
            << Marks{{"2", "Biegewinkel 120° größer als der größte der Maschine (100,5°)."}};
        QTest::newRow("tube too long, on the last row")
            << bend::MachineLimits{{}, {}, 300}
            << Marks{{"3", "Rohr 320 mm lang: die Maschine nimmt höchstens 300 mm."}};
        // Both reasons share one mark, the straight first, split by a line break. Row 1 bends
        // exactly 90 and stays unmarked.
        QTest::newRow("two reasons on one row")
            << bend::MachineLimits{30, 90, {}}
            << Marks{{"2", kStraight.arg("20", "30") + "\nBiegewinkel 120° größer als der "
                                                       "größte der Maschine (90°)."}};
    }

    void marks() {
        QFETCH(bend::MachineLimits, limits);
        QFETCH(Marks, marks);
        // The last row's m, 320, is the tube length the cases expect.
        const Rows rows{row(1, 50, 50, 90), row(2, 150, 20, -120), row(3, 320, 50, 0)};
        QCOMPARE(bend::limitMarks(rows, limits), marks);
    }
};

// No application object is created, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TstMachineLimits)
#include "tst_machinelimits.moc"
