// The tube builder: one row of the bending table becomes a straight piece, a twist and an arc.
#include "simulation/TubeBuilder.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace simulation {

using namespace engine;

namespace {

constexpr int kRings = 26;         // rings of a piece; the last lies on the first
constexpr double kRingStep = 14.4; // 360 / 25 degrees between two rings

} // namespace

double bendAngleFor(double Biegung) {
    if (Biegung == 180) return 179.9;
    if (Biegung == -180) return -179.9; // a 180 bend to the right: the mirror of the one above
    return Biegung;
}

bool rowFits(const EngineState& s, bool newModel) {
    const int start = newModel ? 0 : std::max(s.num_points, 0);
    return start + kRowPoints <= kMaxPointIndex;
}

void reset_tube_model(EngineState& s, ViewPort& view) {
    engine_clear_scene(s);
    s.rotXY = true;
    s.movXY = false;
    s.movXZ = false;
    view.reset_stats();
    view.restore();
    if (!s.back_buffer.isNull()) s.back_buffer.fill(s.back_brush);
    view.engine_render();
}

void commit_matrix(EngineState& s, ViewPort& view, const Matrix& m, bool translation) {
    s.view_matrix = m;
    view.renderWithStats(); // the frame shows the model moved by m; world_points hold the move
    if (translation) s.mouse_down = false;
    bake_world_points(s);
    engine_reset_view(s);
    view.renderWithStats();
}

void feed_step(EngineState& s, ViewPort& view, double halfFeed, double diameter) {
    const double L = halfFeed;
    commit_matrix(s, view, translation_matrix(-L, 0, 0), true);

    const double R = static_cast<double>(num::roundToWhole(diameter / 2)); // halves to even
    const int base = s.num_points + 2;
    engine_add_point(s, 0, 0, L); // the centres of the two end circles; no line uses them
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
    s.view_matrix = identityMatrix();
    view.renderWithStats();

    commit_matrix(s, view, translation_matrix(-L, 0, 0), true);
    view.reapply_view();
}

void twist_step(EngineState& s, ViewPort& view, double angle) {
    commit_matrix(s, view, rotation_matrix(angle, 0), false); // about the last piece's axis
    view.reapply_view();
}

void bend_step(EngineState& s, ViewPort& view, double theta, double radius, double diameter) {
    // Distance from the corner of the bend to where the arc meets the straight pieces.
    const double T = radius / std::tan((180 - theta) / 2 * num::kPi / 180);
    commit_matrix(s, view, translation_matrix(-T, 0, 0), true);
    commit_matrix(s, view, rotation_matrix(0, theta), false);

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
            if (j > 0) engine_add_line(s, s.num_points, s.num_points - 1); // around the ring
            if (step > 0) engine_add_line(s, s.num_points, s.num_points - kRings); // along
        }
    }
    s.view_matrix = identityMatrix();
    view.renderWithStats();

    commit_matrix(s, view, translation_matrix(-T, 0, 0), true); // the arc's end to the origin
    view.reapply_view();
}

bool add_bend_segment(EngineState& s, ViewPort& view, const BendInput& input) {
    const std::optional<double> counter = num::fromText(input.zaehler);
    if (!counter) return false;
    const bool newModel = *counter <= 1;
    if (!rowFits(s, newModel)) return false;

    if (newModel) reset_tube_model(s, view);
    const double theta = bendAngleFor(input.Biegung);
    feed_step(s, view, input.laenge, input.Durchm);
    twist_step(s, view, input.rotation);
    bend_step(s, view, theta, input.radius, input.Durchm);
    return true;
}

} // namespace simulation
