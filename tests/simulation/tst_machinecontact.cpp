// The machine check: the body of eight corners, points inside it, moves followed all the way.
#include "CountingView.h"

#include "simulation/MachineContact.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"

#include <QTest>
#include <cmath>
#include <random>

using namespace simulation;
using engine::EngineState;
using engine::Vertex;
using Step = engine::MachineContact::Step;

namespace {

// P1..P4 the face at z = z1 (P1 and P2 on opposite sides in X), P5..P8 under them at z0.
MachineCorners boxCorners(double x0, double x1, double y0, double y1, double z0, double z1) {
    return {{{x0, y0, z1, 1},
             {x1, y0, z1, 1},
             {x1, y1, z1, 1},
             {x0, y1, z1, 1},
             {x0, y0, z0, 1},
             {x1, y0, z0, 1},
             {x1, y1, z0, 1},
             {x0, y1, z0, 1}}};
}

// The outline as "OK" leaves it: slot 1 the origin, slots 2..9 the corners, shown.
// What a build keeps up as it goes equals a look at the whole model from scratch: the points
// the lines use, and the lines with a point inside the machine.
bool marksMatchAFullLook(const EngineState& s) {
    std::vector<char> used = s.point_used;
    used.resize(static_cast<std::size_t>(s.num_points) + 1, 0);
    const std::vector<char> lined = linedPoints(s);
    if (used != lined) return false;
    const std::vector<engine::Line> expected = linesTouching(
        s, insidePoints(*machineBody(*outlineCorners(s)), s.object_points, 1, s.num_points, &lined)
               .points);
    if (s.contact_lines.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (s.contact_lines[i].a != expected[i].a || s.contact_lines[i].b != expected[i].b)
            return false;
    return true;
}

void placeOutline(EngineState& s, const MachineCorners& corners) {
    s.machine_points[1] = Vertex{0, 0, 0, 1};
    for (int k = 0; k < 8; ++k)
        s.machine_points[k + 2] = corners[k];
    s.show_machine = true;
}

// A row of display units with a tube of no thickness: each straight piece has its points at
// its two ends only, each arc on its centre line, so every position is worked out by hand.
BendInput row(const char* nr, double feed, double twist, double bend) {
    BendInput in;
    in.zaehler = QString::fromLatin1(nr);
    in.radius = 10;
    in.Durchm = 0;
    in.laenge = feed / 2;
    in.rotation = twist;
    in.Biegung = bend;
    return in;
}

double degrees(double radians) {
    return radians * 180 / std::acos(-1.0);
}

} // namespace

class TestMachineContact : public QObject {
    Q_OBJECT

  private slots:
    void bodyOfCorners_data() {
        QTest::addColumn<MachineCorners>("corners");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        const MachineCorners box = boxCorners(0, 10, 0, 20, -30, 0);
        QTest::newRow("box") << box << true << QString();
        MachineCorners mirrored = box; // every pair's X exchanged: the same body
        for (int k = 0; k < 8; k += 2)
            std::swap(mirrored[k].x, mirrored[k + 1].x);
        QTest::newRow("pairs exchanged") << mirrored << true << QString();
        MachineCorners lifted = box; // as the outline lifts P4 by half a diameter more
        lifted[3].y += 1;
        QTest::newRow("P4 lifted, face bent outward") << lifted << true << QString();
        MachineCorners dented = box;
        dented[3] = Vertex{5, 10, -15, 1}; // P4 pulled into the middle: three faces fold inward
        QTest::newRow("corner pushed in") << dented << false << QStringLiteral("konvex");
        MachineCorners crossed = box; // one pair exchanged alone: two faces cross
        std::swap(crossed[0].x, crossed[1].x);
        QTest::newRow("one pair exchanged") << crossed << false << QStringLiteral("konvex");
        QTest::newRow("flat") << boxCorners(0, 10, 0, 20, 0, 0) << false
                              << QStringLiteral("Rauminhalt");
        QTest::newRow("never placed") << MachineCorners{} << false << QStringLiteral("Rauminhalt");
    }
    void bodyOfCorners() {
        QFETCH(MachineCorners, corners);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        QString why;
        const std::optional<MachineBody> body = machineBody(corners, &why);
        QCOMPARE(body.has_value(), accepted);
        if (accepted) {
            QVERIFY(why.isEmpty());
            QVERIFY(isInside(*body, Vertex{5, 10, -15, 1}));
        } else {
            QVERIFY2(why.contains(reason), qPrintable(why));
        }
    }

    // Inside means deeper than the tolerance: a point on a face, or just within it, touches.
    void insideOnlyBeyondTheTolerance() {
        const MachineBody body = *machineBody(boxCorners(0, 10, 0, 20, -30, 0));
        QVERIFY(!isInside(body, Vertex{10, 10, -15, 1}));    // on a face
        QVERIFY(!isInside(body, Vertex{9.995, 10, -15, 1})); // within the tolerance
        QVERIFY(isInside(body, Vertex{9.98, 10, -15, 1}));
        QVERIFY(!isInside(body, Vertex{10.5, 10, -15, 1}));
        QCOMPARE(depthInside(body, 5, 3, -15), 3.0); // the nearest face is y = 0
    }

    // The first piece's far end circles the bend at 110 (a 100 feed and the tangent length 10
    // of a 90 degree bend with radius 10): it enters the box at x = -99.99, where
    // cos(phi) = 99.99 / 110, and has left it through z = -59.99 long before the bend ends.
    void aSweepThroughAThinBoxIsCaught() {
        EngineState s;
        CountingView view(s);
        placeOutline(s, boxCorners(-100, -90, -5, 5, -60, -40));
        QVERIFY(add_bend_segment(s, view, row("1", 100, 0, 90)));
        QCOMPARE(s.row_contact.step, Step::Bend);
        QVERIFY(marksMatchAFullLook(s));
        QVERIFY2(std::abs(s.row_contact.angle - degrees(std::acos(99.99 / 110))) < 1e-6,
                 qPrintable(QString::number(s.row_contact.angle)));
        QVERIFY(s.contact_lines.empty()); // the finished bend lies outside again

        // The same move checked at its end only would find nothing.
        const MachineBody body = *machineBody(boxCorners(-100, -90, -5, 5, -60, -40));
        QVERIFY(insidePoints(body, s.object_points, 1, s.num_points).points.empty());
    }

    // Three pieces of 100, bends of 90, the second twisted by 90: the twist turns the first
    // piece out of the bending plane, so its far end stands at y = -110, 120 from the Y axis
    // when the second bend starts. Bending swings it round that axis into the box, which it
    // enters through z = -90.01 at asin(90.01 / 120) = 48.6 degrees, 1 deep (its face at
    // y = -109). Moved down by 1 the box has that face at -110, where the end only touches.
    void aTwistedLegSwingsIntoABoxUnderThePlane_data() {
        QTest::addColumn<double>("shift");
        QTest::addColumn<bool>("hits");
        QTest::newRow("box reaching 1 over the piece") << 0.0 << true;
        QTest::newRow("box moved away by 1") << -1.0 << false;
    }
    void aTwistedLegSwingsIntoABoxUnderThePlane() {
        QFETCH(double, shift);
        QFETCH(bool, hits);
        EngineState s;
        CountingView view(s);
        placeOutline(s, boxCorners(-80, -60, -120 + shift, -109 + shift, -110, -90));
        QVERIFY(add_bend_segment(s, view, row("1", 100, 0, 90)));
        QCOMPARE(s.row_contact.step, Step::None);
        QVERIFY(add_bend_segment(s, view, row("2", 100, 90, 90)));
        if (!hits) {
            QCOMPARE(s.row_contact.step, Step::None);
            QVERIFY(s.contact_lines.empty());
            return;
        }
        QCOMPARE(s.row_contact.step, Step::Bend);
        QVERIFY(marksMatchAFullLook(s));
        QVERIFY2(std::abs(s.row_contact.angle - degrees(std::asin(90.01 / 120))) < 1e-6,
                 qPrintable(QString::number(s.row_contact.angle)));
        QVERIFY(std::abs(s.row_contact.depth - 1) < 1e-6);
        QCOMPARE(contactNotice(QStringLiteral("2"), s.row_contact, 1.0),
                 QStringLiteral("Kollision: Biegung 2 trifft die Maschine ab 49° (1 mm tief)."));
        // The depth is told in millimetres: at a display factor of 0.5 the 1 is 2 mm.
        QVERIFY(contactNotice(QStringLiteral("2"), s.row_contact, 0.5).contains(u"(2 mm tief)"));
        // The next row starts clean: what the next bend meets is its own.
        QVERIFY(add_bend_segment(s, view, row("3", 100, 0, 0)));
        QCOMPARE(s.row_contact.step, Step::None);
    }

    // The lines of the points found inside, looked for only among the lines added after the
    // first of those points: the same as looking at every line, for every set of points.
    void linesOfInsidePointsAreAllFound() {
        EngineState s;
        std::mt19937 rng(5);
        for (int i = 0; i < 40; ++i) {
            engine::engine_add_point(s, i, 0, 0);
            std::uniform_int_distribution<int> any(0, s.num_points);
            for (int k = rng() % 3; k > 0; --k)
                engine::engine_add_line(s, any(rng), any(rng));
        }
        for (int first = 0; first <= s.num_points; ++first)
            for (int second = first; second <= s.num_points; second += 7) {
                const std::vector<int> inside = {second, first};
                std::vector<engine::Line> all;
                for (int i = 1; i <= s.num_lines; ++i) {
                    const engine::Line& l = s.line_list[i];
                    if (l.a == first || l.b == first || l.a == second || l.b == second)
                        all.push_back(l);
                }
                const std::vector<engine::Line> found = linesTouching(s, inside);
                QCOMPARE(found.size(), all.size());
                for (std::size_t i = 0; i < all.size(); ++i)
                    QVERIFY(found[i].a == all[i].a && found[i].b == all[i].b);
            }
    }

    // A tube that ends inside the machine: its lines there are drawn again in red, in the
    // frames that show it inside; without the outline shown, nothing is checked or marked.
    void linesInsideAreDrawnRed() {
        EngineState s;
        CountingView view(s);
        placeOutline(s, boxCorners(-105, -95, -5, 5, -5, 5)); // round the far end circle
        BendInput straight = row("1", 100, 0, 0);
        straight.Durchm = 4;
        QVERIFY(add_bend_segment(s, view, straight));
        QCOMPARE(s.row_contact.step, Step::Feed);
        QVERIFY(!s.contact_lines.empty());
        QVERIFY(marksMatchAFullLook(s));
        int red = 0;
        for (int y = 0; y < s.back_buffer.height(); ++y)
            for (int x = 0; x < s.back_buffer.width(); ++x)
                red += s.back_buffer.pixel(x, y) == engine::kContactPen;
        QVERIFY(red > 0);

        EngineState off;
        CountingView offView(off);
        placeOutline(off, boxCorners(-105, -95, -5, 5, -5, 5));
        off.show_machine = false; // "zeige Maschine" switched off
        QVERIFY(add_bend_segment(off, offView, straight));
        QCOMPARE(off.row_contact.step, Step::None);
        QVERIFY(off.contact_lines.empty());

        EngineState never; // "OK" never pressed: slot 1 still all zero
        CountingView neverView(never);
        QVERIFY(add_bend_segment(never, neverView, straight));
        QCOMPARE(never.row_contact.step, Step::None);
    }
};

QTEST_GUILESS_MAIN(TestMachineContact)
#include "tst_machinecontact.moc"
