// The machine check: the body of eight corners, points inside it, moves followed all the way.
#include "CountingView.h"

#include "simulation/MachineContact.h"
#include "simulation/TubeBuilder.h"
#include "simulation/TubeWalk.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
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

// What a build keeps up as it goes equals a look at the whole model from scratch: the points
// the lines use, and the lines inside the machine, each line tested on its own.
bool marksMatchAFullLook(const EngineState& s) {
    std::vector<char> used = s.scene.point_used;
    used.resize(static_cast<std::size_t>(s.scene.num_points) + 1, 0);
    if (used != linedPoints(s)) return false;
    const MachineBody body = *machineBody(*outlineCorners(s));
    std::vector<engine::Line> expected;
    for (int i = 1; i <= s.scene.num_lines; ++i) {
        const engine::Line& l = s.scene.line_list[i];
        if (lineDepthInside(body, s.scene.object_points[l.a], s.scene.object_points[l.b]))
            expected.push_back(l);
    }
    if (s.scene.contact_lines.size() != expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (s.scene.contact_lines[i].a != expected[i].a ||
            s.scene.contact_lines[i].b != expected[i].b)
            return false;
    return true;
}

// A view that looks at every frame it draws: whether the red lines are those of a full look.
// The frame of a move being made shows the lines found before it (the model has moved, the
// look at where it went comes with the next frame), as the frame before showed them.
class CheckingView : public CountingView {
  public:
    explicit CheckingView(EngineState& s) : CountingView(s), m_state(s) {}
    void engine_render() override {
        CountingView::engine_render();
        if (outlineCorners(m_state) && m_state.scene.num_points > 0 && !m_state.view.model_moved) {
            ++checked;
            if (!marksMatchAFullLook(m_state)) ++mismatches;
        }
    }
    int checked = 0, mismatches = 0;

  private:
    EngineState& m_state;
};

// The outline as "OK" leaves it: slot 1 the origin, slots 2..9 the corners, shown.
void placeOutline(EngineState& s, const MachineCorners& corners) {
    s.overlays.machine_points[1] = Vertex{0, 0, 0, 1};
    for (int k = 0; k < 8; ++k)
        s.overlays.machine_points[k + 2] = corners[k];
    s.overlays.outline_built = true;
    s.view.show_machine = true;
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

Move turnMove(Move::Kind kind, double angle) {
    Move m;
    m.kind = kind;
    m.angle = angle;
    return m;
}

Move shiftMove(double tx, double ty, double tz) {
    Move m;
    m.tx = tx;
    m.ty = ty;
    m.tz = tz;
    return m;
}

// A body whose face P1 P2 P3 P4 is bent (P4 lifted), so that its box is larger than it.
MachineCorners bentBoxCorners() {
    MachineCorners corners = boxCorners(-10, 30, 5, 25, -40, -10);
    corners[3].y += 6;
    return corners;
}

// Points up to `count` in runs of neighbours as a tube has them, some near the body of
// bentBoxCorners, some far.
void addCloud(std::vector<Vertex>& points, std::size_t count, std::mt19937& rng) {
    std::uniform_real_distribution<double> anywhere(-80, 80), near(-4, 4);
    while (points.size() < count) {
        const Vertex centre{anywhere(rng), anywhere(rng) / 2, anywhere(rng), 1};
        for (int k = 0; k < 23 && points.size() < count; ++k)
            points.push_back(
                Vertex{centre.x + near(rng), centre.y + near(rng), centre.z + near(rng), 1});
    }
}

// The first fraction of the move (in steps of 1/400) at which p lies clearly inside, found by
// moving it with the move's own matrix; none if it never does.
std::optional<double> firstClearlyInside(const MachineBody& body, const Vertex& p,
                                         const Move& move) {
    constexpr int kSteps = 400;
    for (int k = 0; k <= kSteps; ++k) {
        const double u = static_cast<double>(k) / kSteps;
        const Vertex q = engine::transform_vertex(p, move.at(u));
        if (depthInside(body, q.x, q.y, q.z) > kContactTolerance + 1e-3) return u;
    }
    return std::nullopt;
}

// The line a-b moved by the fraction u of the move with the move's own matrix: inside?
bool lineInsideAt(const MachineBody& body, const Vertex& a, const Vertex& b, const Move& move,
                  double u) {
    const engine::Matrix m = move.at(u);
    return lineDepthInside(body, engine::transform_vertex(a, m), engine::transform_vertex(b, m))
        .has_value();
}

// The first fraction of the move (in steps of 1/kSteps) at which the line lies inside.
constexpr int kSteps = 2000;
std::optional<double> firstSeenInside(const MachineBody& body, const Vertex& a, const Vertex& b,
                                      const Move& move) {
    for (int k = 0; k <= kSteps; ++k) {
        const double u = static_cast<double>(k) / kSteps;
        if (lineInsideAt(body, a, b, move, u)) return u;
    }
    return std::nullopt;
}

const std::vector<Move>& someMoves() {
    static const std::vector<Move> moves = {shiftMove(40, 0, 0),
                                            shiftMove(-40, 0, 0),
                                            shiftMove(0, -30, 10),
                                            shiftMove(12, -9, -30),
                                            turnMove(Move::Kind::TurnY, 40),
                                            turnMove(Move::Kind::TurnY, -70),
                                            turnMove(Move::Kind::TurnY, 179.9),
                                            turnMove(Move::Kind::TurnY, 250),
                                            turnMove(Move::Kind::TurnX, 35),
                                            turnMove(Move::Kind::TurnX, -120),
                                            turnMove(Move::Kind::TurnX, 300)};
    return moves;
}

// A tube of the given diameter whose first row is a straight of 1000 bent by 90 (radius 10):
// the straight ends along -Z, from z = -1010 to -10, within 5 of the Z axis.
BendInput longStraight() {
    BendInput in = row("1", 1000, 0, 90);
    in.Durchm = 10;
    return in;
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

    // The first piece runs from 10 to 110 out from the bend's axis (a 100 feed and the tangent
    // length 10 of a 90 degree bend with radius 10). Turning, its line meets the box (moved in
    // by the tolerance) first at the corner x = -99.99, z = -40.01, before its far end comes
    // in (at cos(phi) = 99.99 / 110): it lies inside once the piece cut off there, of length
    // (99.99 t - 40.01) sqrt(1 + 1 / t^2) for t = tan(phi), is longer than the tolerance. It
    // has left the box long before the bend ends.
    void aSweepThroughAThinBoxIsCaught() {
        EngineState s;
        CountingView view(s);
        placeOutline(s, boxCorners(-100, -90, -5, 5, -60, -40));
        QVERIFY(add_bend_segment(s, view, row("1", 100, 0, 90)));
        QCOMPARE(s.scene.row_contact.step, Step::Bend);
        QVERIFY(marksMatchAFullLook(s));
        double outside = 40.01 / 99.99, inside = 1; // tan(phi), halved down to the entry
        for (int k = 0; k < 100; ++k) {
            const double t = (outside + inside) / 2;
            ((99.99 * t - 40.01) * std::sqrt(1 + 1 / (t * t)) > 0.01 ? inside : outside) = t;
        }
        QVERIFY(degrees(std::atan(inside)) < degrees(std::acos(99.99 / 110)) - 1);
        QVERIFY2(std::abs(s.scene.row_contact.angle - degrees(std::atan(inside))) < 1e-6,
                 qPrintable(QString::number(s.scene.row_contact.angle, 'g', 12)));
        QVERIFY(s.scene.contact_lines.empty()); // the finished bend lies outside again

        // The same move checked at its end only would find nothing.
        const MachineBody body = *machineBody(boxCorners(-100, -90, -5, 5, -60, -40));
        QVERIFY(insidePoints(body, s.scene.object_points, 1, s.scene.num_points).points.empty());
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
        QCOMPARE(s.scene.row_contact.step, Step::None);
        QVERIFY(add_bend_segment(s, view, row("2", 100, 90, 90)));
        if (!hits) {
            QCOMPARE(s.scene.row_contact.step, Step::None);
            QVERIFY(s.scene.contact_lines.empty());
            return;
        }
        QCOMPARE(s.scene.row_contact.step, Step::Bend);
        QVERIFY(marksMatchAFullLook(s));
        QVERIFY2(std::abs(s.scene.row_contact.angle - degrees(std::asin(90.01 / 120))) < 1e-6,
                 qPrintable(QString::number(s.scene.row_contact.angle)));
        QVERIFY(std::abs(s.scene.row_contact.depth - 1) < 1e-6);
        QCOMPARE(contactNotice(QStringLiteral("2"), s.scene.row_contact, 1.0),
                 QStringLiteral("Kollision: Biegung 2 trifft die Maschine ab 49° (1 mm tief)."));
        // The depth is told in millimetres: at a display factor of 0.5 the 1 is 2 mm.
        QVERIFY(
            contactNotice(QStringLiteral("2"), s.scene.row_contact, 0.5).contains(u"(2 mm tief)"));
        // The next row starts clean: what the next bend meets is its own.
        QVERIFY(add_bend_segment(s, view, row("3", 100, 0, 0)));
        QCOMPARE(s.scene.row_contact.step, Step::None);
    }

    // A point whose arc only grazes the machine: both ends lie well outside the box round the
    // body, and only the middle of the turn, where the point crosses an axis, dips 1 into it.
    // The arc of radius 50 turns by 90 degrees through that axis; the box reaches from 49 to
    // 55 along the axis and 5 to either side, so the point enters through a side at
    // asin(4.99 / 50) before the axis. For both turns, both senses and each of the four axes
    // crossed.
    void aGrazingArcIsCaught_data() {
        QTest::addColumn<bool>("aboutX");
        QTest::addColumn<int>("axis"); // the direction crossed in the plane turned in, degrees
        QTest::addColumn<int>("sense");
        for (const bool aboutX : {false, true})
            for (const int axis : {0, 90, 180, 270})
                for (const int sense : {1, -1})
                    QTest::addRow("%s, axis at %d, sense %d", aboutX ? "about X" : "about Y", axis,
                                  sense)
                        << aboutX << axis << sense;
    }
    void aGrazingArcIsCaught() {
        QFETCH(bool, aboutX);
        QFETCH(int, axis);
        QFETCH(int, sense);
        const double rad = std::acos(-1.0) / 180, r = 50;
        // The plane (u, v) turned in: (x, z) about Y, (y, z) about X; the angle goes from u
        // towards v, which about X is against the move's angle.
        const double start = (axis - 45 * sense) * rad;
        const double u = r * std::cos(start), v = r * std::sin(start);
        const double du = std::round(std::cos(axis * rad)), dv = std::round(std::sin(axis * rad));
        double uLo = -5, uHi = 5, vLo = -5, vHi = 5;
        if (du != 0) {
            uLo = du > 0 ? r - 1 : -r - 5;
            uHi = du > 0 ? r + 5 : -r + 1;
        } else {
            vLo = dv > 0 ? r - 1 : -r - 5;
            vHi = dv > 0 ? r + 5 : -r + 1;
        }
        const MachineBody body = aboutX ? *machineBody(boxCorners(2, 12, uLo, uHi, vLo, vHi))
                                        : *machineBody(boxCorners(uLo, uHi, 2, 12, vLo, vHi));
        const std::vector<Vertex> points = {Vertex{},
                                            aboutX ? Vertex{7, u, v, 1} : Vertex{u, 7, v, 1}};
        const Move move = aboutX ? turnMove(Move::Kind::TurnX, -90.0 * sense)
                                 : turnMove(Move::Kind::TurnY, 90.0 * sense);
        QVERIFY(!isInside(body, points[1]));
        QVERIFY(!isInside(body, engine::transform_vertex(points[1], move.matrix())));

        const SweepHit hit = sweepPoints(body, points, 1, 1, move);
        QVERIFY(hit.hit);
        const double entry = (45 - degrees(std::asin(4.99 / r))) / 90;
        QVERIFY2(std::abs(hit.from - entry) < 1e-9, qPrintable(QString::number(hit.from)));
        QVERIFY2(std::abs(hit.depth - 1) < 1e-6, qPrintable(QString::number(hit.depth)));
    }

    // A cloud of points round a body whose face is bent (so its box is larger than it), moved
    // in many ways: what the points are looked at in blocks finds what a point-by-point look
    // finds. Every point that the move takes clearly inside is among those that may enter,
    // and the entry is no later than where the point was seen inside; a point alone gives the
    // same as within its block; the points inside are those a test of each one finds.
    void blocksFindWhatEachPointFinds() {
        const MachineBody body = *machineBody(bentBoxCorners());
        std::mt19937 rng(11);
        std::vector<Vertex> points = {Vertex{}};
        addCloud(points, 600, rng);
        const int last = static_cast<int>(points.size()) - 1;
        const auto insideOneByOne = [&](const std::vector<Vertex>& pts) {
            std::vector<int> found;
            for (int i = 1; i <= last; ++i)
                if (isInside(body, pts[static_cast<std::size_t>(i)])) found.push_back(i);
            return found;
        };
        QVERIFY(!insideOneByOne(points).empty());
        QCOMPARE(insidePoints(body, points, 1, last).points, insideOneByOne(points));

        const std::vector<Move> moves = {shiftMove(40, 0, 0),
                                         shiftMove(-40, 0, 0),
                                         shiftMove(0, 30, 0),
                                         shiftMove(0, -30, 0),
                                         shiftMove(0, 0, 45),
                                         shiftMove(12, -9, -30),
                                         turnMove(Move::Kind::TurnY, 40),
                                         turnMove(Move::Kind::TurnY, -70),
                                         turnMove(Move::Kind::TurnY, 179.9),
                                         turnMove(Move::Kind::TurnY, 250),
                                         turnMove(Move::Kind::TurnX, 35),
                                         turnMove(Move::Kind::TurnX, -120),
                                         turnMove(Move::Kind::TurnX, 300)};
        for (const Move& move : moves) {
            const SweepHit all = sweepPoints(body, points, 1, last, move);
            std::vector<int> mayEnter;
            double from = 2;
            for (int i = 1; i <= last; ++i) {
                const SweepHit one = sweepPoints(body, points, i, i, move);
                mayEnter.insert(mayEnter.end(), one.mayEnter.begin(), one.mayEnter.end());
                if (one.hit) from = std::min(from, one.from);
                const std::optional<double> seen =
                    firstClearlyInside(body, points[static_cast<std::size_t>(i)], move);
                if (!seen) continue;
                QVERIFY2(one.hit && one.from <= *seen + 1e-12, qPrintable(QString::number(i)));
                QVERIFY(std::binary_search(all.mayEnter.begin(), all.mayEnter.end(), i));
            }
            QCOMPARE(all.mayEnter, mayEnter);
            QCOMPARE(all.hit, from <= 1);
            if (all.hit) QCOMPARE(all.from, from);

            std::vector<Vertex> moved = points;
            for (Vertex& p : moved)
                p = engine::transform_vertex(p, move.matrix());
            QCOMPARE(insidePoints(body, moved, 1, last).points, insideOneByOne(moved));
        }
    }

    // The boxes of the blocks a sweep hands on, moved with the points, serve the next sweep as
    // well as boxes taken from the points afresh: the same points may enter, at the same
    // fraction, as deep; also with points added at the end in between (a block half known).
    void handedOnBlocksFindWhatFreshOnesFind() {
        const MachineBody body = *machineBody(bentBoxCorners());
        std::mt19937 rng(3);
        std::vector<Vertex> points = {Vertex{}};
        addCloud(points, 400, rng);
        const std::vector<Move> moves = {shiftMove(-30, 0, 0),
                                         turnMove(Move::Kind::TurnY, 60),
                                         shiftMove(25, 0, 0),
                                         turnMove(Move::Kind::TurnY, -120),
                                         shiftMove(0, -20, 10),
                                         turnMove(Move::Kind::TurnX, 75),
                                         turnMove(Move::Kind::TurnY, 179.9),
                                         shiftMove(-40, 0, 0),
                                         turnMove(Move::Kind::TurnX, -200),
                                         shiftMove(30, 10, 0)};
        std::optional<PointBlocks> known;
        int hits = 0;
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const Move& move = moves[m];
            const int last = static_cast<int>(points.size()) - 1;
            const SweepHit fresh = sweepPoints(body, points, 1, last, move);
            const SweepHit handed =
                sweepPoints(body, points, 1, last, move, nullptr, known ? &*known : nullptr, true);
            QCOMPARE(handed.mayEnter, fresh.mayEnter);
            QCOMPARE(handed.hit, fresh.hit);
            QCOMPARE(handed.from, fresh.from);
            QCOMPARE(handed.depth, fresh.depth);
            hits += fresh.hit;
            known = handed.blocks;
            for (Vertex& p : points)
                p = engine::transform_vertex(p, move.matrix());
            if (m % 3 == 1) addCloud(points, points.size() + 37, rng);
        }
        QVERIFY(hits >= 5);

        // A run far from the body that a shift or a turn brings to (10, 15, -25), inside it:
        // the next small shift finds it only where its box was moved as it was.
        struct Case {
            Vertex centre;
            Move bringing;
        };
        const Case cases[] = {{{100, 15, -25, 1}, shiftMove(-90, 0, 0)},
                              {{-25, 15, -10, 1}, turnMove(Move::Kind::TurnY, 90)},
                              {{10, 25, 15, 1}, turnMove(Move::Kind::TurnX, 90)}};
        for (const Case& c : cases) {
            std::vector<Vertex> run = {Vertex{}};
            for (int k = 0; k < 10; ++k)
                run.push_back(Vertex{c.centre.x + k % 3, c.centre.y + k % 2, c.centre.z, 1});
            const SweepHit first =
                sweepPoints(body, run, 1, 10, c.bringing, nullptr, nullptr, true);
            for (Vertex& p : run)
                p = engine::transform_vertex(p, c.bringing.matrix());
            QCOMPARE(insidePoints(body, run, 1, 10).points.size(), std::size_t{10});
            const SweepHit next =
                sweepPoints(body, run, 1, 10, shiftMove(1, 0, 0), nullptr, &first.blocks);
            QCOMPARE(next.mayEnter.size(), std::size_t{10});
        }
    }

    // The red lines in every frame of a build are those of the points inside as the frame
    // shows the model: also in the frame after a piece is added while the end of the one
    // before lies inside (its end circle stands at -150 when the second row's piece comes).
    void everyFrameShowsTheLinesInside() {
        EngineState s;
        placeOutline(s, boxCorners(-155, -145, -5, 5, -5, 5));
        CheckingView view(s);
        BendInput straight = row("1", 100, 0, 0);
        straight.Durchm = 4;
        QVERIFY(add_bend_segment(s, view, straight));
        straight.zaehler = QStringLiteral("2");
        QVERIFY(add_bend_segment(s, view, straight));
        QCOMPARE(s.scene.row_contact.step, Step::Feed);
        QVERIFY(view.checked > 10);
        QCOMPARE(view.mismatches, 0);
    }

    // One point inside (or brought inside by a shift) among points far away, at every place
    // of a run of every length up to past a block: it counts wherever it stands, also where
    // the box of its run would be that of the far points alone.
    void everyPlaceInARunCounts() {
        const MachineBody body = *machineBody(boxCorners(0, 10, 0, 10, -10, 0));
        const Vertex far{-500, 400, 300, 1};
        const Move in = shiftMove(8, 0, 0);
        for (int n = 1; n <= 70; ++n)
            for (int k = 1; k <= n; ++k) {
                std::vector<Vertex> points(static_cast<std::size_t>(n) + 1, far);
                points[static_cast<std::size_t>(k)] = Vertex{5, 5, -5, 1};
                const InsidePoints inside = insidePoints(body, points, 1, n);
                QVERIFY2(inside.points == std::vector<int>{k}, qPrintable(QString::number(k)));
                points[static_cast<std::size_t>(k)] = Vertex{-3, 5, -5, 1};
                const SweepHit hit = sweepPoints(body, points, 1, n, in);
                QVERIFY2(hit.hit && hit.mayEnter == std::vector<int>{k},
                         qPrintable(QString::number(k)));
            }
    }

    // A move that starts with a point inside: later points only add the depth at their ends,
    // and one that ends deeper than anything found before raises it. The first point runs
    // along a face 1 inside; the second ends 4 inside.
    void aDeeperEndAfterTheMoveStartedInsideCounts() {
        const MachineBody body = *machineBody(boxCorners(0, 10, 0, 10, -10, 0));
        const std::vector<Vertex> points = {Vertex{}, Vertex{1, 1, -5, 1}, Vertex{-3, 5, -5, 1}};
        const SweepHit hit = sweepPoints(body, points, 1, 2, shiftMove(7, 0, 0));
        QVERIFY(hit.hit);
        QCOMPARE(hit.from, 0.0);
        QVERIFY2(std::abs(hit.depth - 4) < 1e-9, qPrintable(QString::number(hit.depth)));
    }

    // The slab test by hand, on the box 0..10, 0..20, -30..0: a line counts as inside only
    // when a piece of it longer than the tolerance lies inside deeper than the tolerance, and
    // its depth is that of the deepest point of the piece, wherever on the piece it lies.
    void aLineInsideOrNot_data() {
        QTest::addColumn<Vertex>("a");
        QTest::addColumn<Vertex>("b");
        QTest::addColumn<double>("depth"); // -1: not inside
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const auto v = [](double x, double y, double z) { return Vertex{x, y, z, 1}; };
        QTest::newRow("through, ends outside: deepest in the middle")
            << v(-5, 10, -15) << v(15, 10, -15) << 5.0;
        QTest::newRow("through all the body along z") << v(4, 9, 5) << v(4, 9, -35) << 4.0;
        QTest::newRow("ends inside") << v(-5, 10, -15) << v(3, 10, -15) << 3.0;
        QTest::newRow("wholly inside") << v(2, 10, -15) << v(8, 12, -14) << 5.0;
        QTest::newRow("ends on a face") << v(-5, 10, -15) << v(0, 10, -15) << -1.0;
        QTest::newRow("touches an edge") << v(-5, 5, -5) << v(5, -5, -5) << -1.0;
        QTest::newRow("lies in a face plane, within the face")
            << v(0, 5, -5) << v(0, 15, -25) << -1.0;
        QTest::newRow("lies in a face plane, longer than the body")
            << v(0, -5, -15) << v(0, 25, -15) << -1.0;
        QTest::newRow("along a face within the tolerance")
            << v(0.005, 5, -15) << v(0.005, 15, -15) << -1.0;
        QTest::newRow("along a face beyond the tolerance")
            << v(0.02, 5, -15) << v(0.02, 15, -15) << 0.02;
        QTest::newRow("cuts a corner, piece shorter than the tolerance")
            << v(0.027 + 1, -1, -15) << v(-1, 0.027 + 1, -15) << -1.0;
        QTest::newRow("cuts a corner, piece longer: deepest between its ends")
            << v(0.03 + 1, -1, -15) << v(-1, 0.03 + 1, -15) << 0.015;
        QTest::newRow("beside the body") << v(11, -5, -15) << v(11, 25, -15) << -1.0;
        QTest::newRow("a point inside is no piece") << v(5, 10, -15) << v(5, 10, -15) << -1.0;
        QTest::newRow("not a number") << v(nan, 10, -15) << v(5, 10, -15) << -1.0;
    }
    void aLineInsideOrNot() {
        QFETCH(Vertex, a);
        QFETCH(Vertex, b);
        QFETCH(double, depth);
        const MachineBody body = *machineBody(boxCorners(0, 10, 0, 20, -30, 0));
        for (const bool reversed : {false, true}) {
            const std::optional<double> found =
                reversed ? lineDepthInside(body, b, a) : lineDepthInside(body, a, b);
            QCOMPARE(found.has_value(), depth >= 0);
            if (found)
                QVERIFY2(std::abs(*found - depth) < 1e-9, qPrintable(QString::number(*found)));
        }
    }

    // A straight of 1000 bent by 90 swings into its place along -Z. A 5 mm plate across its
    // way (z -512.5..-507.5, y -50..50, x from x0 to x1) lies far from both end rings and
    // from the arc all the time, so no point of the tube ever comes inside; its lines pass
    // through the plate. They enter it first where the line lowest in z (z0 = 5 sin 273.6
    // degrees, ring point 19) meets the plate's edge x = x0 + 0.01, z = -507.51: turned by
    // phi, the line's points (x, z0) lie at X = x cos - z0 sin, Z = x sin + z0 cos, so at
    // -(x0 + 0.01) sin(phi) - 507.51 cos(phi) = z0. Once through, the lines lie 2.5 deep in
    // the plate's middle. Across the straight's end place the plate holds its 26 lines at the
    // end; further out (x -300..-200) the straight passes through it and out again within the
    // bend. Moved to 1 beside the tube's surface (x 6..106), where the tube never goes, the
    // plate is not met.
    void aLongStraightThroughAThinPlate_data() {
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("x1");
        QTest::addColumn<bool>("hits");
        QTest::addColumn<int>("red"); // lines red at the end
        QTest::addColumn<int>("degree");
        QTest::newRow("plate across the straight's end place") << -50.0 << 50.0 << true << 26 << 84;
        QTest::newRow("plate passed through within the bend")
            << -300.0 << -200.0 << true << 0 << 59;
        QTest::newRow("plate 1 beside the tube") << 6.0 << 106.0 << false << 0 << 0;
    }
    void aLongStraightThroughAThinPlate() {
        QFETCH(double, x0);
        QFETCH(double, x1);
        QFETCH(bool, hits);
        QFETCH(int, red);
        QFETCH(int, degree);
        const MachineCorners plate = boxCorners(x0, x1, -50, 50, -512.5, -507.5);
        const MachineBody body = *machineBody(plate);
        EngineState s;
        placeOutline(s, plate);
        CheckingView view(s);
        QVERIFY(add_bend_segment(s, view, longStraight()));
        QCOMPARE(view.mismatches, 0);
        // No point, rings nor centres, lies inside at the end nor on its way through the bend.
        QVERIFY(insidePoints(body, s.scene.object_points, 1, s.scene.num_points).points.empty());
        EngineState again;
        CountingView againView(again);
        QVERIFY(add_bend_segment(again, againView, longStraight())); // unchecked: no outline
        QVERIFY(!sweepPoints(body, again.scene.object_points, 1, again.scene.num_points,
                             turnMove(Move::Kind::TurnY, -90))
                     .hit);
        if (!hits) {
            QCOMPARE(s.scene.row_contact.step, Step::None);
            QVERIFY(s.scene.contact_lines.empty());
            return;
        }
        QCOMPARE(s.scene.row_contact.step, Step::Bend);
        const double z0 = 5 * std::sin(273.6 * std::acos(-1.0) / 180), edge = -(x0 + 0.01);
        const double entry =
            degrees(std::atan2(507.51, edge) + std::asin(z0 / std::hypot(edge, 507.51)));
        QVERIFY2(
            s.scene.row_contact.angle > entry && s.scene.row_contact.angle < entry + 0.01,
            qPrintable(QStringLiteral("%1 against %2").arg(s.scene.row_contact.angle).arg(entry)));
        QVERIFY2(std::abs(s.scene.row_contact.depth - 2.5) < 1e-3,
                 qPrintable(QString::number(s.scene.row_contact.depth, 'g', 10)));
        QCOMPARE(contactNotice(QStringLiteral("1"), s.scene.row_contact, 1.0),
                 QStringLiteral("Kollision: Biegung 1 trifft die Maschine ab %1° (3 mm tief).")
                     .arg(degree));
        // Red: the 26 lines along the straight, nothing of its rings or of the arc.
        QCOMPARE(s.scene.contact_lines.size(), static_cast<std::size_t>(red));
        for (const engine::Line& l : s.scene.contact_lines) {
            const Vertex& a = s.scene.object_points[l.a];
            const Vertex& b = s.scene.object_points[l.b];
            QVERIFY(std::abs(std::abs(a.z - b.z) - 1000) < 1e-6);
        }
        if (red == 0) return;
        // The same tube as the row after a free one: the bend named is the second.
        EngineState two;
        placeOutline(two, plate);
        CountingView twoView(two);
        BendInput first = row("1", 50, 0, 0);
        first.Durchm = 10;
        QVERIFY(add_bend_segment(two, twoView, first));
        QCOMPARE(two.scene.row_contact.step, Step::None);
        BendInput second = longStraight();
        second.zaehler = QStringLiteral("2");
        QVERIFY(add_bend_segment(two, twoView, second));
        QCOMPARE(two.scene.row_contact.step, Step::Bend);
        QVERIFY(contactNotice(second.zaehler, two.scene.row_contact, 1.0)
                    .startsWith(QStringLiteral("Kollision: Biegung 2 trifft die Maschine ab 84°")));
    }

    // The two points a straight piece adds as its end circles' centres lie at (0, 0, L) and
    // (0, 0, -L), beside the tube, on no line: a small box round the one at (-50, 0, 50) after
    // the feed holds no part of the tube and is not met.
    void theFeedsCentresAreNoPartOfTheTube() {
        EngineState s;
        CountingView view(s);
        const MachineCorners box = boxCorners(-52, -48, -2, 2, 48, 52);
        placeOutline(s, box);
        BendInput straight = row("1", 100, 0, 0);
        straight.Durchm = 4;
        QVERIFY(add_bend_segment(s, view, straight));
        QCOMPARE(insidePoints(*machineBody(box), s.scene.object_points, 1, s.scene.num_points)
                     .points.size(),
                 std::size_t{1});
        QCOMPARE(s.scene.row_contact.step, Step::None);
        QVERIFY(s.scene.contact_lines.empty());
    }

    // A line's entry into the body in a move, against the move made in 2000 steps by its own
    // matrix: no later than the first step that sees the line inside, and no step before it
    // sees it inside; a line never seen inside has none (up to the 1/2000 the steps can miss).
    // Lines of every length and way round the bent body, for shifts and turns.
    void aLineEntersWhereTheStepsSeeIt() {
        const MachineBody body = *machineBody(bentBoxCorners());
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> anywhere(-70, 70), along(-40, 40);
        int entered = 0, inside = 0, never = 0;
        for (int k = 0; k < 120; ++k) {
            const Vertex a{anywhere(rng), anywhere(rng) / 2, anywhere(rng), 1};
            const double scale = k % 3 == 0 ? 0.05 : 1; // some short as a ring's lines
            const Vertex b{a.x + scale * along(rng), a.y + scale * along(rng) / 2,
                           a.z + scale * along(rng), 1};
            for (const Move& move : someMoves()) {
                const std::optional<double> seen = firstSeenInside(body, a, b, move);
                double depth = 0;
                const double entry = lineEntry(body, a, b, move, 1, &depth);
                const QString where = QStringLiteral("line %1, entry %2, seen %3")
                                          .arg(k)
                                          .arg(entry)
                                          .arg(seen ? *seen : -1);
                if (!seen) {
                    // None, or a dip between two steps: then the line is inside there.
                    QVERIFY2(entry > 1 || lineInsideAt(body, a, b, move, entry) ||
                                 lineInsideAt(body, a, b, move, entry + 1e-7),
                             qPrintable(where));
                    never += entry > 1;
                    continue;
                }
                QVERIFY2(entry <= *seen + 1e-9, qPrintable(where));
                QVERIFY2(entry >= *seen - 1.0 / kSteps - 1e-9, qPrintable(where));
                QVERIFY2(depth > kContactTolerance, qPrintable(where));
                (entry == 0 ? inside : entered) += 1;
            }
        }
        QVERIFY(entered > 20 && inside > 5 && never > 100);
    }

    // The whole model through a move: the entry is the earliest entry of any of its lines, and
    // every line that any step of the move sees inside is among those followed; the blocks of
    // points and the lines' ranges let none go that comes near. Lines in runs along a tube,
    // some reaching back into the run before, some far back. The runs of points lie in tight
    // heaps, most of them in turn on either side of the body, so that a line from one run to
    // the run before passes through the body while the box round each run lies far from it.
    void aModelsLinesAreAllFollowed() {
        const MachineBody body = *machineBody(bentBoxCorners());
        std::mt19937 rng(19);
        std::uniform_real_distribution<double> anywhere(-80, 80), near(-4, 4);
        EngineState s;
        Vertex centre;
        for (int i = 1; i <= 700; ++i) {
            const int run = (i - 1) / engine::kPointRun;
            if ((i - 1) % engine::kPointRun == 0)
                centre = run % 3 == 2 ? Vertex{anywhere(rng), anywhere(rng) / 2, anywhere(rng), 1}
                                      : Vertex{run % 3 == 0 ? -60.0 : 80.0, 15, -25, 1};
            engine::engine_add_point(s, centre.x + near(rng), -(centre.y + near(rng)),
                                     centre.z + near(rng));
            const int n = s.scene.num_points;
            if (n > 1) engine::engine_add_line(s, n, n - 1);
            if (n > 30) engine::engine_add_line(s, n, n - 30);
            if (n % 97 == 0) engine::engine_add_line(s, n, n / 7); // far back
        }
        int hits = 0;
        for (const Move& move : someMoves()) {
            const ModelHit hit = sweepModel(body, s, move);
            double from = 2;
            for (int l = 1; l <= s.scene.num_lines; ++l) {
                const Vertex& a = s.scene.object_points[s.scene.line_list[l].a];
                const Vertex& b = s.scene.object_points[s.scene.line_list[l].b];
                from = std::min(from, lineEntry(body, a, b, move));
                if (firstSeenInside(body, a, b, move))
                    QVERIFY2(std::find(hit.lines.begin(), hit.lines.end(), l) != hit.lines.end(),
                             qPrintable(QString::number(l)));
            }
            QCOMPARE(hit.hit, from <= 1);
            if (hit.hit)
                QVERIFY2(std::abs(hit.from - from) < 1e-9, qPrintable(QString::number(hit.from)));
            hits += hit.hit;
        }
        QVERIFY(hits >= 5);
        // And standing still: the lines inside are those each line's own test finds.
        std::vector<int> each;
        for (int l = 1; l <= s.scene.num_lines; ++l)
            if (lineDepthInside(body, s.scene.object_points[s.scene.line_list[l].a],
                                s.scene.object_points[s.scene.line_list[l].b]))
                each.push_back(l);
        QVERIFY(!each.empty());
        QCOMPARE(insideLines(body, s).lines, each);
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
        QCOMPARE(s.scene.row_contact.step, Step::Feed);
        QVERIFY(!s.scene.contact_lines.empty());
        QVERIFY(marksMatchAFullLook(s));
        int red = 0;
        for (int y = 0; y < s.picture.back_buffer.height(); ++y)
            for (int x = 0; x < s.picture.back_buffer.width(); ++x)
                red += s.picture.back_buffer.pixel(x, y) == engine::kContactPen;
        QVERIFY(red > 0);

        EngineState off;
        CountingView offView(off);
        placeOutline(off, boxCorners(-105, -95, -5, 5, -5, 5));
        off.view.show_machine = false; // "zeige Maschine" switched off
        QVERIFY(add_bend_segment(off, offView, straight));
        QCOMPARE(off.scene.row_contact.step, Step::None);
        QVERIFY(off.scene.contact_lines.empty());

        EngineState never; // "OK" never pressed: no outline built
        CountingView neverView(never);
        QVERIFY(add_bend_segment(never, neverView, straight));
        QCOMPARE(never.scene.row_contact.step, Step::None);
    }
};

QTEST_GUILESS_MAIN(TestMachineContact)
#include "tst_machinecontact.moc"
