// A tube of 44 rows built the way the tube builder builds one, for the drawing benchmarks.
#pragma once

#include "engine/Engine.h"

#include <cmath>
#include <cstdint>

namespace bench {

using namespace engine;

constexpr int kRows = 44; // the most rows the model held while its point indices were 16 bits
constexpr int kTubePoints = 32120;
constexpr int kTubeLines = 60544;

// Moves the whole tube built so far, as the tube builder does between its pieces.
inline void moveAll(EngineState& s, const Matrix& m) {
    for (int i = 1; i <= s.scene.num_points; ++i)
        s.frame.world_points[i] = transform_vertex(s.scene.object_points[i], m);
    bake_world_points(s);
}

// Small deterministic generator so every run draws the same tube.
struct Lcg {
    std::uint32_t state = 20240611u;
    double next() { // 0 <= v < 1
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    }
};

// A tube of kRows rows shaped like the builder's: per row a straight piece (two 26-point end
// rings, 26 lines along it; 54 points, 76 lines) and a bend swept as 26 rings of 26 points
// (676 points, 1300 lines), the tube built so far moved so that its free end stays at the
// origin. The lengths, twists and bends are made up; the amount and shape of the line work is
// that of a real 44-row job. Fewer rows give the first rows of the same tube.
inline void buildTube(EngineState& s, int rows = kRows) {
    engine_clear_scene(s);
    s.view.acc_x = s.view.acc_y = 0;
    Lcg rnd;
    const double radius = 20, diameter = 10;
    const double pi = 4 * std::atan(1.0);
    for (int row = 0; row < rows; ++row) {
        const double half = 12.5 + rnd.next() * 112.5; // half feed: feeds 25 to 250
        const double twist = -120 + rnd.next() * 240;  // degrees
        const double bend = 30 + rnd.next() * 120;     // degrees
        moveAll(s, translation_matrix(-half, 0, 0));
        const int base = s.scene.num_points + 2;
        engine_add_point(s, 0, 0, half);
        engine_add_point(s, 0, 0, -half);
        const double r = std::nearbyint(diameter / 2);
        for (int i = 0; i <= 25; ++i) {
            const double a = deg_to_rad(i * 14.4);
            engine_add_point(s, half, r * std::cos(a), r * std::sin(a));
            engine_add_point(s, -half, r * std::cos(a), r * std::sin(a));
            const int k = 2 * (i + 1);
            engine_add_line(s, base + k, base + k - 1);
            if (i > 0) {
                engine_add_line(s, base + k, base + k - 2);
                engine_add_line(s, base + k - 1, base + k - 3);
            }
        }
        moveAll(s, translation_matrix(-half, 0, 0));
        moveAll(s, rotation_matrix(twist, 0));
        const double t = radius / std::tan((180 - bend) / 2 * pi / 180);
        moveAll(s, translation_matrix(-t, 0, 0));
        moveAll(s, rotation_matrix(0, bend));
        for (int step = 0; step <= 25; ++step) {
            const Matrix sweep = rotation_matrix(0, step * (bend / 25));
            for (int j = 0; j <= 25; ++j) {
                const double a = deg_to_rad(j * 14.4);
                const Vertex p{0, diameter / 2 * std::sin(a), radius + diameter / 2 * std::cos(a),
                               1};
                const Vertex q = transform_vertex(p, sweep);
                engine_add_point(s, q.x + t, q.y, q.z - radius);
                if (j > 0) engine_add_line(s, s.scene.num_points, s.scene.num_points - 1);
                if (step > 0) engine_add_line(s, s.scene.num_points, s.scene.num_points - 26);
            }
        }
        moveAll(s, translation_matrix(-t, 0, 0));
    }
}

} // namespace bench
