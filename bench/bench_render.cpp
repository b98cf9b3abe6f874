// One frame of a 44-row tube (32,120 points, 60,544 lines): own raster renderer vs QPainter.
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "platform/Raster.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace engine;

constexpr int kWidth = 569, kHeight = 449; // the picture of the 3D view
constexpr int kRows = 44;                  // the most rows whose point indices fit 16 bits

// Moves the whole tube built so far, as the tube builder does between its pieces.
void move_all(EngineState& s, const Matrix& m) {
    for (int i = 1; i <= s.num_points; ++i)
        s.world_points[i] = transform_vertex(s.object_points[i], m);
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
// that of a real 44-row job.
void build_tube(EngineState& s) {
    engine_clear_scene(s);
    s.acc_x = s.acc_y = 0;
    Lcg rnd;
    const double radius = 20, diameter = 10;
    const double pi = 4 * std::atan(1.0);
    for (int row = 0; row < kRows; ++row) {
        const double half = 12.5 + rnd.next() * 112.5; // half feed: feeds 25 to 250
        const double twist = -120 + rnd.next() * 240;  // degrees
        const double bend = 30 + rnd.next() * 120;     // degrees
        move_all(s, translation_matrix(-half, 0, 0));
        const int base = s.num_points + 2;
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
        move_all(s, translation_matrix(-half, 0, 0));
        move_all(s, rotation_matrix(twist, 0));
        const double t = radius / std::tan((180 - bend) / 2 * pi / 180);
        move_all(s, translation_matrix(-t, 0, 0));
        move_all(s, rotation_matrix(0, bend));
        for (int step = 0; step <= 25; ++step) {
            const Matrix sweep = rotation_matrix(0, step * (bend / 25));
            for (int j = 0; j <= 25; ++j) {
                const double a = deg_to_rad(j * 14.4);
                const Vertex p{0, diameter / 2 * std::sin(a), radius + diameter / 2 * std::cos(a),
                               1};
                const Vertex q = transform_vertex(p, sweep);
                engine_add_point(s, q.x + t, q.y, q.z - radius);
                if (j > 0) engine_add_line(s, s.num_points, s.num_points - 1);
                if (step > 0) engine_add_line(s, s.num_points, s.num_points - 26);
            }
        }
        move_all(s, translation_matrix(-t, 0, 0));
    }
}

// The view as it stands after start-up, with the tube built and a machine outline.
EngineState make_scene() {
    EngineState s;
    fill_axes(s);
    s.rotXY = true;
    s.show_machine = true;
    s.view_scale = 1;
    create_drawing_resources(s, kWidth, kHeight);
    s.camera_pos = {0, 0, -700};
    s.centre_offset = static_cast<int>(raster::roundPixel(kWidth / 2.0));
    build_tube(s);
    s.view_matrix = rotation_matrix(0, 180);
    const double corners[8][3] = {{-200, -60, -80}, {60, -60, -80}, {60, 60, -80}, {-200, 60, -80},
                                  {-200, -60, 80},  {60, -60, 80},  {60, 60, 80},  {-200, 60, 80}};
    for (int i = 0; i < 8; ++i)
        s.machine_points[i + 1] = Vertex{corners[i][0], corners[i][1], corners[i][2], 1};
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int i = 0; i < 12; ++i)
        s.machine_lines[i + 1] = Line{qint16(edges[i][0]), qint16(edges[i][1])};
    return s;
}

EngineState& scene() {
    static EngineState s = make_scene();
    return s;
}

// The same frame with QPainter::drawLine: same projection, same rounding, the painter's own
// aliased one-pixel pens instead of the scanline writer.
void render_frame_qpainter(EngineState& s, QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, kWidth, kHeight, QColor::fromRgb(s.back_brush));
    p.setPen(QPen(QColor::fromRgb(s.fore_pen), 1));
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    project_frame(s);
    const double off = s.centre_offset;
    const auto px = [&](double scale, double v) {
        return static_cast<int>(std::clamp(raster::roundPixel(scale * v + off), -1e6, 1e6));
    };
    const auto line = [&](const Vertex& a, const Vertex& b, double scale) {
        p.drawLine(px(scale, a.x), px(scale, a.y), px(scale, b.x), px(scale, b.y));
    };
    if (s.num_lines != 0 && s.num_points != 0 && !s.suppress_lines)
        for (int i = 1; i <= s.num_lines; ++i)
            line(s.screen_points[s.line_list[i].a], s.screen_points[s.line_list[i].b],
                 s.view_scale);
    for (int k = 1; k <= 3; ++k) {
        p.setPen(QPen(QColor::fromRgb(s.axis_pens[k - 1]), 1));
        line(s.axis_world_points[s.axis_lines[k].a], s.axis_world_points[s.axis_lines[k].b], 1);
    }
    if (s.show_machine) {
        p.setPen(QPen(QColor::fromRgb(s.machine_pen), 1));
        for (int i = 1; i < kOverlaySlots; ++i)
            line(s.machine_world_points[s.machine_lines[i].a],
                 s.machine_world_points[s.machine_lines[i].b], s.view_scale);
    }
}

void BM_frame_own(benchmark::State& state) {
    EngineState& s = scene();
    for (auto _ : state) {
        render_frame(s);
        benchmark::DoNotOptimize(s.back_buffer.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = s.num_lines;
}

void BM_frame_qpainter(benchmark::State& state) {
    EngineState& s = scene();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        render_frame_qpainter(s, image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = s.num_lines;
}

constexpr int kRepetitions = 15;
BENCHMARK(BM_frame_own)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_frame_qpainter)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Console output as usual, plus the medians kept for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians; // milliseconds

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// Share of the scene's lines with an end inside the picture, and their mean length in pixels
// (the longer axis, both ends counted), for the summary.
struct SceneFigures {
    double visible_share = 0, pixels_per_line = 0;
};

SceneFigures scene_figures(EngineState& s) {
    project_frame(s);
    int inside = 0;
    double pixels = 0;
    const auto at = [&](int idx) {
        return QPointF(raster::roundPixel(s.view_scale * s.screen_points[idx].x + s.centre_offset),
                       raster::roundPixel(s.view_scale * s.screen_points[idx].y + s.centre_offset));
    };
    for (int i = 1; i <= s.num_lines; ++i) {
        const QPointF a = at(s.line_list[i].a), b = at(s.line_list[i].b);
        const auto in = [](QPointF p) {
            return p.x() >= 0 && p.x() < kWidth && p.y() >= 0 && p.y() < kHeight;
        };
        if (in(a) || in(b)) ++inside;
        pixels += 1 + std::max(std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y()));
    }
    return {double(inside) / s.num_lines, pixels / s.num_lines};
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    EngineState& s = scene();
    const SceneFigures figures = scene_figures(s);
    std::printf(
        "scene: %d points, %d lines, %.0f%% of the lines on screen, %.1f pixels long on average\n",
        s.num_points, s.num_lines, 100 * figures.visible_share, figures.pixels_per_line);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto own = reporter.medians.find("BM_frame_own");
    const auto painter = reporter.medians.find("BM_frame_qpainter");
    if (own != reporter.medians.end() && painter != reporter.medians.end())
        std::printf("median own = %.3f ms, median QPainter = %.3f ms, ratio QPainter/own = %.1f\n",
                    own->second, painter->second, painter->second / own->second);
    return 0;
}
