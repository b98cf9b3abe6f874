// One frame of a 44-row tube (32,120 points, 60,544 lines): own raster renderer vs QPainter.
#include "bench/MedianReporter.h"
#include "bench/SyntheticTube.h"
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
using bench::buildTube;

// Draws one and the same scene in two ways, through renderFrame and through QPainter, and reports
// how their median frame times compare. Both benchmarks work on the single state held by scene(),
// and the QPainter path calls projectFrame on it in each frame, so projection is part of its time.
// main takes figures of the scene first, then runs the benchmarks and prints the ratio from the
// reporter's medians.
constexpr int kWidth = 569, kHeight = 449; // the picture of the 3D view

// The view as it stands after start-up, with the tube built and a machine outline.
EngineState makeScene() {
    EngineState s;
    engine_start_view(s, kWidth, kHeight);
    buildTube(s);
    // Set last, so this rotation holds whatever the two calls above left in the matrix.
    s.view.view_matrix = rotation_matrix(0, 180);
    const double corners[8][3] = {{-200, -60, -80}, {60, -60, -80}, {60, 60, -80}, {-200, 60, -80},
                                  {-200, -60, 80},  {60, -60, 80},  {60, 60, 80},  {-200, 60, 80}};
    // Overlay slots are used from 1, hence i + 1. Edge {1, 5} therefore joins corners[0] and
    // corners[4], from z = -80 to z = 80.
    for (int i = 0; i < 8; ++i)
        s.overlays.machine_points[i + 1] = Vertex{corners[i][0], corners[i][1], corners[i][2], 1};
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    for (int i = 0; i < 12; ++i)
        s.overlays.machine_lines[i + 1] = Line{edges[i][0], edges[i][1]};
    return s;
}

EngineState& scene() {
    // Built on the first call, which main makes before any benchmark runs, so the building is not
    // timed.
    static EngineState s = makeScene();
    return s;
}

// The same frame with QPainter::drawLine: same projection, same rounding, the painter's own
// aliased one-pixel pens instead of the scanline writer.
void renderFrameQpainter(EngineState& s, QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, kWidth, kHeight, QColor::fromRgb(s.picture.back_brush));
    p.setPen(QPen(QColor::fromRgb(s.picture.fore_pen), 1));
    // A one-pixel outline reaches one pixel past the given size: width 568 puts the right edge on
    // column 568, the last of 569.
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    projectFrame(s);
    const double off = s.view.centre_offset;
    const auto px = [&](double scale, double v) {
        // Clamped while still a double, because converting a value outside the range of int is
        // undefined. With scale 2, v 10 and off 200 the pixel is 220.
        return static_cast<int>(std::clamp(raster::roundPixel(scale * v + off), -1e6, 1e6));
    };
    const auto line = [&](const Vertex& a, const Vertex& b, double scale) {
        p.drawLine(px(scale, a.x), px(scale, a.y), px(scale, b.x), px(scale, b.y));
    };
    if (s.scene.num_lines != 0 && s.scene.num_points != 0 && !s.view.suppress_lines)
        for (int i = 1; i <= s.scene.num_lines; ++i)
            line(s.frame.screen_points[s.scene.line_list[i].a],
                 s.frame.screen_points[s.scene.line_list[i].b], s.view.view_scale);
    // Axis lines count from 1 but the pens from 0, hence k - 1. The scale of 1 keeps the axes the
    // same size whatever view_scale is.
    for (int k = 1; k <= 3; ++k) {
        p.setPen(QPen(QColor::fromRgb(s.picture.axis_pens[k - 1]), 1));
        line(s.overlays.axis_world_points[s.overlays.axis_lines[k].a],
             s.overlays.axis_world_points[s.overlays.axis_lines[k].b], 1);
    }
    if (s.view.show_machine) {
        p.setPen(QPen(QColor::fromRgb(s.picture.machine_pen), 1));
        // Goes through every slot from 1, not just the twelve that makeScene fills.
        for (int i = 1; i < kOverlaySlots; ++i)
            line(s.overlays.machine_world_points[s.overlays.machine_lines[i].a],
                 s.overlays.machine_world_points[s.overlays.machine_lines[i].b], s.view.view_scale);
    }
}

void BM_frame_own(benchmark::State& state) {
    EngineState& s = scene();
    for (auto _ : state) {
        renderFrame(s);
        benchmark::DoNotOptimize(s.picture.back_buffer.constBits());
        // Together with the line above, makes the compiler treat the pixels as read, so the
        // drawing cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = s.scene.num_lines;
}

void BM_frame_qpainter(benchmark::State& state) {
    EngineState& s = scene();
    // Allocated once outside the loop, so only drawing is timed; the fill at the start of each
    // frame covers the previous one.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        renderFrameQpainter(s, image);
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = s.scene.num_lines;
}

constexpr int kRepetitions = 15;
BENCHMARK(BM_frame_own)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_frame_qpainter)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Share of the scene's lines with an end inside the picture, and their mean length in pixels
// (the longer axis, both ends counted), for the summary.
struct SceneFigures {
    double visibleShare = 0, pixelsPerLine = 0;
};

SceneFigures sceneFigures(EngineState& s) {
    // Must come first: the screen points read below are its result.
    projectFrame(s);
    int inside = 0;
    double pixels = 0;
    const auto at = [&](int idx) {
        return QPointF(raster::roundPixel(s.view.view_scale * s.frame.screen_points[idx].x +
                                          s.view.centre_offset),
                       raster::roundPixel(s.view.view_scale * s.frame.screen_points[idx].y +
                                          s.view.centre_offset));
    };
    for (int i = 1; i <= s.scene.num_lines; ++i) {
        const QPointF a = at(s.scene.line_list[i].a), b = at(s.scene.line_list[i].b);
        const auto in = [](QPointF p) {
            return p.x() >= 0 && p.x() < kWidth && p.y() >= 0 && p.y() < kHeight;
        };
        // One end inside is enough; a line that crosses the picture with both ends outside is not
        // counted.
        if (in(a) || in(b)) ++inside;
        // Unclipped length: from (10, 10) to (14, 12) gives 1 + max(4, 2) = 5 pixels.
        pixels += 1 + std::max(std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y()));
    }
    // Needs at least one line in the scene, as both figures are divided by the line count.
    return {double(inside) / s.scene.num_lines, pixels / s.scene.num_lines};
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    EngineState& s = scene();
    const SceneFigures figures = sceneFigures(s);
    std::printf(
        "scene: %d points, %d lines, %.0f%% of the lines on screen, %.1f pixels long on average\n",
        s.scene.num_points, s.scene.num_lines, 100 * figures.visibleShare, figures.pixelsPerLine);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto own = reporter.medians.find("BM_frame_own");
    const auto painter = reporter.medians.find("BM_frame_qpainter");
    // A filter on the command line can leave out either benchmark; without both medians there is
    // no ratio to print.
    if (own != reporter.medians.end() && painter != reporter.medians.end())
        std::printf("median own = %.3f ms, median QPainter = %.3f ms, ratio QPainter/own = %.1f\n",
                    own->second, painter->second, painter->second / own->second);
    return 0;
}
