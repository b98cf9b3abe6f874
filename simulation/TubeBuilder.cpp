// The tube builder: one row of the bending table becomes a straight piece, a twist and an arc.
#include "simulation/TubeBuilder.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"
#include "simulation/MachineContact.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace simulation {

using namespace engine;

namespace {

constexpr int kRings = 26;         // rings of a piece; the last lies on the first
constexpr double kRingStep = 14.4; // 360 / 25 degrees between two rings

using Step = MachineContact::Step;

// Where a build goes besides the model: the view that draws each move, the log of the moves.
struct Sink {
    ViewPort* port = nullptr;
    MoveLog* log = nullptr;
    bool placeLater = false; // the moves of an unchecked model wait in the log (Placing::AtEnd)
};

// The move in the log, with the pose it leaves.
void logMove(const Sink& view, const EngineState& s, const Move& move, Step step, bool made) {
    if (!view.log) return;
    const Matrix m = move.matrix();
    view.log->push_back(TubeMove{step, move, s.scene.num_points, s.scene.num_lines,
                                 view.log->empty() ? m : multiply(m, view.log->back().pose), made});
}

// The body the model is checked against now; none while there is nothing to check.
std::optional<MachineBody> bodyToCheck(const EngineState& s) {
    const std::optional<MachineCorners> corners = outlineCorners(s);
    if (!corners) return std::nullopt;
    return machineBody(*corners);
}

void noteContact(EngineState& s, Step step, double angle, double depth) {
    MachineContact& c = s.scene.row_contact;
    if (c.step == Step::None) {
        c.step = step;
        c.angle = angle;
    }
    c.depth = std::max(c.depth, depth);
}

void markContact(EngineState& s, const MachineBody& body) {
    s.scene.contact_lines = linesOf(s, insideLines(body, s).lines);
}

// What a checked move leaves for the next look at the same points: the lines inside the
// machine and, when asked for, the boxes of the blocks of points where the move has taken them.
struct Moved {
    std::vector<int> inside;
    PointBlocks blocks;
};

void commitMatrix(EngineState& s, const Sink& view, const Matrix& m, bool translation);

// The frame of a move made: the model where the move has taken it, the overlays (axes,
// machine) turned by the move, as if the view had moved the model.
void drawMoved(EngineState& s, const Sink& view, const Matrix& m) {
    if (!view.port) return;
    s.view.view_matrix = m;
    s.view.model_moved = true;
    view.port->renderWithStats();
    s.view.model_moved = false;
}

void draw(const Sink& view) {
    if (view.port) view.port->renderWithStats();
}

// A move of the whole tube, checked against the machine all the way, then made and drawn as
// commit_matrix does; the red lines follow the model to where it has moved. `before`: what
// the move before left, when nothing else has moved the points since; `handOn`: whether the
// next move takes the blocks. Nothing is left while nothing is checked.
std::optional<Moved> commitMove(EngineState& s, const Sink& view, const Move& move, Step step,
                                const std::optional<Moved>& before = std::nullopt,
                                bool handOn = false) {
    const std::optional<MachineBody> body = bodyToCheck(s);
    const bool later = !body && view.placeLater && !view.port;
    logMove(view, s, move, step, !later);
    if (later) { // what commitMatrix leaves, but the points where they are
        if (move.kind == Move::Kind::Shift) s.drag.mouse_down = false;
        engine_reset_view(s);
        s.scene.contact_lines.clear();
        return std::nullopt;
    }
    if (!body) {
        s.scene.contact_lines.clear();
        commitMatrix(s, view, move.matrix(), move.kind == Move::Kind::Shift);
        return std::nullopt;
    }
    // What the move before (and a piece added since) left inside is inside still.
    const AtStart start = !before                  ? AtStart::Unknown
                          : before->inside.empty() ? AtStart::Outside
                                                   : AtStart::Inside;
    ModelHit hit = sweepModel(*body, s, move, before ? &before->blocks : nullptr, handOn, start);

    const Matrix m = move.matrix();
    moveModel(s, m);
    drawMoved(s, view, m);
    if (move.kind == Move::Kind::Shift) s.drag.mouse_down = false;
    engine_reset_view(s);
    // A line the move cannot have brought near the body is not inside it now.
    InsideLines inside = hit.linesFollowed ? insideLines(*body, s, hit.lines)
                                           : insideLines(*body, s, 1, &hit.blocks);
    if (hit.hit || !inside.lines.empty()) {
        // Inside at the end but not seen entering (rounding at the very end): from the end.
        const double from = hit.hit ? hit.from : 1;
        noteContact(s, step, step == Step::Feed ? 0 : from * move.angle,
                    std::max(hit.depth, inside.depth));
    }
    s.scene.contact_lines = linesOf(s, inside.lines);
    draw(view);
    return Moved{std::move(inside.lines), std::move(hit.blocks)};
}

Move shiftX(double tx) {
    Move m;
    m.tx = tx;
    return m;
}

Move turn(Move::Kind kind, double angle) {
    Move m;
    m.kind = kind;
    m.angle = angle;
    return m;
}

// Lines added by a step (firstLine..scene.num_lines) that lie inside the machine, counted for the
// row. `before`: the lines before firstLine that lie inside, as the last move found them (the
// points have not moved since), which then takes the added ones too; without it all are
// looked at again.
void checkAdded(EngineState& s, int firstLine, Step step, double angle,
                std::optional<Moved>& before) {
    const std::optional<MachineBody> body = bodyToCheck(s);
    if (!body) {
        s.scene.contact_lines.clear();
        return;
    }
    const InsideLines lines = insideLines(*body, s, firstLine);
    if (!lines.lines.empty()) noteContact(s, step, angle, lines.depth);
    if (!before) {
        markContact(s, *body);
        return;
    }
    before->inside.insert(before->inside.end(), lines.lines.begin(), lines.lines.end());
    s.scene.contact_lines = linesOf(s, before->inside);
}

} // namespace

void markContact(EngineState& s) {
    s.scene.contact_lines.clear();
    const std::optional<MachineBody> body = bodyToCheck(s);
    if (!body || s.scene.num_points <= 0) return;
    markContact(s, *body);
}

double bendAngleFor(double Biegung) {
    if (Biegung == 180) return 179.9;
    if (Biegung == -180) return -179.9; // a 180 bend to the right: the mirror of the one above
    return Biegung;
}

bool rowFits(const EngineState& s, bool newModel) {
    const int start = newModel ? 0 : std::max(s.scene.num_points, 0);
    return start + kRowPoints <= kMaxPoints;
}

namespace {

void resetTubeModel(EngineState& s, const Sink& view) {
    engine_clear_scene(s);
    s.view.rotXY = true;
    s.view.movXY = false;
    s.view.movXZ = false;
    if (!view.port) { // what the view's reset and restore leave in the state
        engine_reset_view(s);
        return;
    }
    view.port->reset_stats();
    view.port->restore();
    if (!s.picture.back_buffer.isNull()) s.picture.back_buffer.fill(s.picture.back_brush);
    view.port->engine_render();
}

void commitMatrix(EngineState& s, const Sink& view, const Matrix& m, bool translation) {
    moveModel(s, m);
    drawMoved(s, view, m);
    if (translation) s.drag.mouse_down = false;
    engine_reset_view(s);
    simulation::markContact(s); // the lines inside the machine as the model now lies
    draw(view);
}

// A view's reapply_view turns the model itself in object mode only, where nothing is checked:
// what a step's last move found inside holds for the next step of the row. Only then it is
// handed on.
std::optional<Moved> afterReapplying(EngineState& s, const Sink& view, std::optional<Moved> moved) {
    if (!view.port) return moved;
    view.port->reapply_view();
    if (s.view.object_mode) return std::nullopt;
    return moved;
}

std::optional<Moved> feedStep(EngineState& s, const Sink& view, double halfFeed, double diameter) {
    const double L = halfFeed;
    std::optional<Moved> fed = commitMove(s, view, shiftX(-L), Step::Feed, std::nullopt, true);

    const int addedLines = s.scene.num_lines + 1;
    const double R = static_cast<double>(num::roundToWhole(diameter / 2)); // halves to even
    const int base = s.scene.num_points + 2;
    // The centres of the two end circles, as placed: beside the tube, on no line, so the
    // machine check leaves them out.
    engine_add_point(s, 0, 0, L);
    engine_add_point(s, 0, 0, -L);
    for (int i = 0; i < kRings; ++i) {
        const double a = deg_to_rad(i * kRingStep);
        const double y = R * std::cos(a), z = R * std::sin(a);
        engine_add_point(s, L, y, z);
        engine_add_point(s, -L, y, z);
        const int k = 2 * (i + 1);
        engine_add_line(s, base + k, base + k - 1); // along the tube
        if (i > 0) {
            engine_add_line(s, base + k, base + k - 2);     // the end circle at -L
            engine_add_line(s, base + k - 1, base + k - 3); // the end circle at +L
        }
    }
    checkAdded(s, addedLines, Step::Feed, 0, fed);
    s.view.view_matrix = identityMatrix();
    draw(view);

    return afterReapplying(s, view, commitMove(s, view, shiftX(-L), Step::Feed, fed, true));
}

std::optional<Moved> twistStep(EngineState& s, const Sink& view, double angle,
                               const std::optional<Moved>& fed) {
    // About the last piece's axis.
    return afterReapplying(
        s, view, commitMove(s, view, turn(Move::Kind::TurnX, angle), Step::Twist, fed, true));
}

void bendStep(EngineState& s, const Sink& view, double theta, double radius, double diameter,
              const std::optional<Moved>& twisted) {
    // Distance from the corner of the bend to where the arc meets the straight pieces.
    const double T = radius / std::tan((180 - theta) / 2 * num::kPi / 180);
    const std::optional<Moved> along = commitMove(s, view, shiftX(-T), Step::Bend, twisted, true);
    std::optional<Moved> turned =
        commitMove(s, view, turn(Move::Kind::TurnY, theta), Step::Bend, along, true);
    const int addedLines = s.scene.num_lines + 1;

    // The arc: a ring of the tube's radius swept about the centre of the bend (T, 0, -radius),
    // from the plane x = T (where the tube leaves the bend) back to the end placed above.
    const double tube = diameter / 2;
    for (int step = 0; step < kRings; ++step) {
        const Matrix sweep = rotation_matrix(0, step * (theta / 25));
        for (int j = 0; j < kRings; ++j) {
            const double a = deg_to_rad(j * kRingStep);
            const Vertex p{0, tube * std::sin(a), radius + tube * std::cos(a), 1};
            const Vertex q = transform_vertex(p, sweep);
            engine_add_point(s, q.x + T, q.y, q.z - radius);
            if (j > 0)
                engine_add_line(s, s.scene.num_points, s.scene.num_points - 1); // around the ring
            if (step > 0)
                engine_add_line(s, s.scene.num_points, s.scene.num_points - kRings); // along
        }
    }
    checkAdded(s, addedLines, Step::Bend, theta, turned); // the arc stands as at the bend's end
    s.view.view_matrix = identityMatrix();
    draw(view);

    commitMove(s, view, shiftX(-T), Step::Bend, turned); // the arc's end to the origin
    if (view.port) view.port->reapply_view();
}

bool buildRow(EngineState& s, const Sink& view, const BendInput& input) {
    const std::optional<double> counter = num::fromText(input.zaehler);
    if (!counter) return false;
    const bool newModel = *counter <= 1;
    if (!rowFits(s, newModel)) return false;

    if (newModel) {
        resetTubeModel(s, view);
        if (view.log) view.log->clear(); // the moves of a model gone
    }
    s.scene.row_contact = MachineContact{};
    const double theta = bendAngleFor(input.Biegung);
    const std::optional<Moved> fed = feedStep(s, view, input.laenge, input.Durchm);
    const std::optional<Moved> twisted = twistStep(s, view, input.rotation, fed);
    bendStep(s, view, theta, input.radius, input.Durchm, twisted);
    return true;
}

} // namespace

bool add_bend_segment(EngineState& s, ViewPort& view, const BendInput& input) {
    return buildRow(s, Sink{&view, nullptr}, input);
}

bool add_bend_segment(EngineState& s, const BendInput& input, MoveLog* moves, Placing placing) {
    return buildRow(s, Sink{nullptr, moves, moves && placing == Placing::AtEnd}, input);
}

void placeModel(EngineState& s, MoveLog& moves) {
    // Walked from the last move back: `after` is the product of the waiting moves from this
    // one to the last, and the points added just before this move are moved by all of them.
    Matrix after = identityMatrix();
    bool waiting = false;
    for (std::size_t k = moves.size(); k-- > 0;) {
        TubeMove& move = moves[k];
        if (!move.made) {
            after = waiting ? multiply(after, move.move.matrix()) : move.move.matrix();
            waiting = true;
            move.made = true;
        }
        if (!waiting) continue;
        const int first = k > 0 ? moves[k - 1].points + 1 : 1;
        movePoints(s, after, first, move.points);
    }
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

} // namespace simulation
