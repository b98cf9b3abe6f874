// The machine outline from the machine window's corner texts: points, lines, kept values, drawing.
#include "engine/Renderer.h"
#include "platform/NumberText.h"
#include "workshop/MachineOutline.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using namespace engine;
using workshop::CornerTexts;

namespace {

constexpr double kFakt = 0.1, kD = 20, kR = 50;

CornerTexts cornersOf(const std::array<std::array<double, 3>, 8>& values) {
    CornerTexts texts;
    for (int k = 0; k < 8; ++k)
        for (int c = 0; c < 3; ++c)
            texts[k][c] = num::toText(values[k][c]);
    return texts;
}

CornerTexts allZero() {
    CornerTexts texts;
    for (auto& row : texts)
        row.fill(QStringLiteral("0"));
    return texts;
}

// A box of 400 x 300 x 200 as the window describes it: P1, P2 on the tube's edge on both sides
// in X, P3, P4 on the opposite edge, P5..P8 under P1..P4; the pairs differ in X only.
std::array<std::array<double, 3>, 8> sampleBox() {
    return {{{-200, 0, 0},
             {200, 0, 0},
             {200, 0, 300},
             {-200, 0, 300},
             {-200, 200, 0},
             {200, 200, 0},
             {200, 200, 300},
             {-200, 200, 300}}};
}

using Point = std::tuple<double, double, double>;
using Segment = std::pair<Point, Point>; // ends in ascending order

Point point(const Vertex& v) {
    return {v.x, v.y, v.z};
}

std::set<Segment> segments(const EngineState& s) {
    std::set<Segment> out;
    for (int i = 1; i <= workshop::kMachineLines; ++i) {
        Point a = point(s.overlays.machine_points[s.overlays.machine_lines[i].a]);
        Point b = point(s.overlays.machine_points[s.overlays.machine_lines[i].b]);
        if (b < a) std::swap(a, b);
        out.insert({a, b});
    }
    return out;
}

double length(const Segment& seg) {
    const auto [ax, ay, az] = seg.first;
    const auto [bx, by, bz] = seg.second;
    return std::hypot(ax - bx, ay - by, az - bz);
}

bool sameVertex(const Vertex& a, const Vertex& b) {
    return qFuzzyCompare(1 + a.x, 1 + b.x) && qFuzzyCompare(1 + a.y, 1 + b.y) &&
           qFuzzyCompare(1 + a.z, 1 + b.z) && a.w == b.w;
}

} // namespace

class TestMachineOutline : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { num::setUserLocale(QLocale(QLocale::German, QLocale::Germany)); }

    void zeroBoxRestsOnTheTube() {
        EngineState s;
        s.view.suppress_lines = true;
        QVERIFY(!s.overlays.outline_built);
        workshop::build_machine_outline(s, allZero(), kFakt, kD, kR);
        QVERIFY(s.overlays.outline_built); // from now on the tube is checked against it
        QVERIFY(!s.view.suppress_lines);   // the tube's lines show again
        QVERIFY(sameVertex(s.overlays.machine_points[1], Vertex{0, 0, 0, 1}));
        // Half the diameter for P1..P3, the whole diameter from P4 on.
        for (int k = 1; k <= 3; ++k)
            QVERIFY2(sameVertex(s.overlays.machine_points[k + 1], Vertex{0, 1, -5, 1}),
                     qPrintable(QString::number(k)));
        for (int k = 4; k <= 8; ++k)
            QVERIFY2(sameVertex(s.overlays.machine_points[k + 1], Vertex{0, 2, -5, 1}),
                     qPrintable(QString::number(k)));
        for (int i = 10; i < kOverlaySlots; ++i)
            QVERIFY(sameVertex(s.overlays.machine_points[i], Vertex{}));
        QCOMPARE(s.overlays.machine_lines[0].a, 0);
        QCOMPARE(s.overlays.machine_lines[23].a + s.overlays.machine_lines[23].b, 0);
    }

    // Twelve edges of the box and ten face diagonals: none across the body, none on the far
    // face, none at the origin.
    void linesAreTheBoxEdgesAndFiveFacesDiagonals() {
        EngineState s;
        workshop::build_machine_outline(s, cornersOf(sampleBox()), 1, 0, 0);

        QCOMPARE(int(segments(s).size()), workshop::kMachineLines); // no line twice
        int edges = 0, diagonals = 0;
        for (int i = 1; i <= workshop::kMachineLines; ++i) {
            const Line line = s.overlays.machine_lines[i];
            QVERIFY(line.a >= 2 && line.a <= 9 && line.b >= 2 && line.b <= 9);
            Point a = point(s.overlays.machine_points[line.a]),
                  b = point(s.overlays.machine_points[line.b]);
            const double l = length({a, b});
            if (l == 400 || l == 300 || l == 200) {
                ++edges;
            } else {
                QVERIFY2(l == 500 || l == std::hypot(400, 200) || l == std::hypot(300, 200),
                         qPrintable(QStringLiteral("line %1 crosses the body").arg(i)));
                const bool farFace = line.a >= 6 && line.b >= 6; // both ends among P5..P8
                QVERIFY2(!farFace, qPrintable(QStringLiteral("line %1 on the far face").arg(i)));
                ++diagonals;
            }
        }
        QCOMPARE(edges, 12);
        QCOMPARE(diagonals, 10);
    }

    // Exchanging X within each pair mirrors the box onto itself: the same drawing. Without a
    // tube, since P4 is lifted by the whole diameter and P3 by half of it.
    void lineSetSymmetricUnderExchangingXInPairs() {
        auto box = sampleBox();
        EngineState a, b;
        workshop::build_machine_outline(a, cornersOf(box), kFakt, 0, kR);
        for (int pair = 0; pair < 8; pair += 2)
            std::swap(box[pair][0], box[pair + 1][0]);
        workshop::build_machine_outline(b, cornersOf(box), kFakt, 0, kR);
        QVERIFY(segments(a) == segments(b));
        QVERIFY(!sameVertex(a.overlays.machine_points[2],
                            b.overlays.machine_points[2])); // the points did move
    }

    void missingNumberKeepsThePreviousCoordinate_data() {
        QTest::addColumn<int>("corner"); // 1..8, the field changed; 0: none
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withFakt");
        QTest::addColumn<bool>("withD");
        QTest::addColumn<bool>("withR");
        QTest::addColumn<QString>("kept"); // axes of every corner that keep their value

        QTest::newRow("P3 y not a number") << 3 << 1 << "abc" << true << true << true << "";
        QTest::newRow("P8 x empty") << 8 << 0 << "" << true << true << true << "";
        QTest::newRow("P1 z thousands") << 1 << 2 << "1.000" << true << true << true << "";
        QTest::newRow("no fakt") << 0 << 0 << "" << false << true << true << "xyz";
        QTest::newRow("no diameter") << 0 << 0 << "" << true << false << true << "y";
        QTest::newRow("no radius") << 0 << 0 << "" << true << true << false << "z";
        QTest::newRow("all numbers") << 0 << 0 << "" << true << true << true << "";
    }

    void missingNumberKeepsThePreviousCoordinate() {
        QFETCH(int, corner);
        QFETCH(int, axis);
        QFETCH(QString, text);
        QFETCH(bool, withFakt);
        QFETCH(bool, withD);
        QFETCH(bool, withR);
        QFETCH(QString, kept);

        EngineState s;
        workshop::build_machine_outline(s, cornersOf(sampleBox()), kFakt, kD, kR);
        const auto before = s.overlays.machine_points;

        // The second "OK": every corner moved by 10 mm in each direction, the tube changed.
        auto moved = sampleBox();
        for (auto& p : moved)
            for (double& c : p)
                c += 10;
        CornerTexts texts = cornersOf(moved);
        if (corner) texts[corner - 1][axis] = text;
        const double f = 0.2, d = 30, r = 70;
        for (int i = 2; i <= 9; ++i)
            s.overlays.machine_points[i].w = 0; // w is set again even where nothing else is
        workshop::build_machine_outline(s, texts, withFakt ? std::optional(f) : std::nullopt,
                                        withD ? std::optional(d) : std::nullopt,
                                        withR ? std::optional(r) : std::nullopt);

        for (int k = 1; k <= 8; ++k) {
            const Vertex& now = s.overlays.machine_points[k + 1];
            const Vertex& old = before[k + 1];
            const double lift = k <= 3 ? d / 2 : d;
            const double fresh[3] = {f * moved[k - 1][0], f * lift + f * moved[k - 1][1],
                                     f * (moved[k - 1][2] - r)};
            const double previous[3] = {old.x, old.y, old.z};
            const double got[3] = {now.x, now.y, now.z};
            for (int c = 0; c < 3; ++c) {
                const bool keeps = kept.contains(QChar(u"xyz"[c])) || (k == corner && c == axis);
                const double want = keeps ? previous[c] : fresh[c];
                QVERIFY2(qFuzzyCompare(1 + got[c], 1 + want),
                         qPrintable(QStringLiteral("P%1 axis %2: %3, expected %4")
                                        .arg(k)
                                        .arg(c)
                                        .arg(got[c])
                                        .arg(want)));
            }
            QCOMPARE(now.w, 1.0);
        }
    }

    void sameInputTwiceGivesTheSameOutline() {
        EngineState s;
        workshop::build_machine_outline(s, cornersOf(sampleBox()), kFakt, kD, kR);
        const auto points = s.overlays.machine_points;
        const auto lines = s.overlays.machine_lines;
        workshop::build_machine_outline(s, cornersOf(sampleBox()), kFakt, kD, kR);
        for (int i = 0; i < kOverlaySlots; ++i) {
            QVERIFY(sameVertex(s.overlays.machine_points[i], points[i]));
            QCOMPARE(s.overlays.machine_lines[i].a, lines[i].a);
            QCOMPARE(s.overlays.machine_lines[i].b, lines[i].b);
        }
    }

    // The frame shows the outline in the machine pen while it is switched on, and none of it
    // while it is off; the axes stay either way.
    void outlineDrawnYellowInTheBackBuffer() {
        EngineState s;
        engine_start_view(s, 569, 449);
        s.view.acc_y = 180;
        s.view.view_matrix = rotation_matrix(0, 180);
        workshop::build_machine_outline(s, cornersOf(sampleBox()), 0.5, kD, kR);

        const QRgb yellow = qRgb(255, 255, 0);
        const auto count = [&](QRgb colour) {
            int n = 0;
            for (int y = 0; y < s.picture.back_buffer.height(); ++y)
                for (int x = 0; x < s.picture.back_buffer.width(); ++x)
                    n += s.picture.back_buffer.pixel(x, y) == colour;
            return n;
        };
        renderFrame(s);
        QVERIFY(count(yellow) > 400); // 22 lines of a box some hundred pixels wide

        s.view.show_machine = false;
        renderFrame(s);
        QCOMPARE(count(yellow), 0);
        EngineState bare; // the same view without any outline
        engine_start_view(bare, 569, 449);
        bare.view.acc_y = 180;
        bare.view.view_matrix = rotation_matrix(0, 180);
        bare.view.show_machine = false;
        renderFrame(bare);
        QVERIFY(s.picture.back_buffer == bare.picture.back_buffer);
    }
};

QTEST_GUILESS_MAIN(TestMachineOutline)
#include "tst_machine_outline.moc"
