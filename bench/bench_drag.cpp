// One mouse-drag frame of the 3D view on a scene the size of a 44-row tube, against the bare
// renderer.
#include "engine/Engine.h"
#include "engine/Form1.h"
#include "engine/Renderer.h"
#include "platform/PointerSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using engine::EngineState;
using engine::Matrix;
using engine::Vertex;

namespace {

constexpr int kRows = 44;
constexpr int kRing = 26; // points per ring, the last one on the first
constexpr int kExpectedPoints = 32120;
constexpr int kExpectedLines = 60544;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// Builds a tube of straight pieces and bends row by row. `frame` carries the local axes of
// the tube's free end: it travels along local +X; each bend turns about local Y and each
// twist about local X, so the tube winds through space like a real bent tube.
class TubeScene {
  public:
    explicit TubeScene(EngineState& s) : s_(s), frame_(engine::identity_matrix()) {}

    void straight(double halfLength, double radius) {
        add(0, 0, halfLength); // two loose points along the axis, as a built tube has them
        add(0, 0, -halfLength);
        const int base = s_.num_points;
        for (int i = 0; i < kRing; ++i) {
            const double a = engine::deg_to_rad(i * 14.4);
            const double y = radius * std::cos(a), z = radius * std::sin(a);
            add(2 * halfLength, y, z);
            add(0, y, z);
            const int k = base + 2 * (i + 1);
            engine::engine_add_line(s_, k, k - 1); // along the tube
            if (i > 0) {
                engine::engine_add_line(s_, k, k - 2); // the two end circles
                engine::engine_add_line(s_, k - 1, k - 3);
            }
        }
        frame_ = multiply(frame_, engine::translation_matrix(2 * halfLength, 0, 0));
    }

    void bend(double degrees, double bendRadius, double tubeRadius) {
        const double theta = engine::deg_to_rad(degrees);
        for (int s = 0; s < kRing; ++s) {
            const double phi = theta * s / (kRing - 1);
            const double cx = bendRadius * std::sin(phi), cz = bendRadius * (1 - std::cos(phi));
            for (int j = 0; j < kRing; ++j) {
                const double a = engine::deg_to_rad(j * 14.4);
                const double n = tubeRadius * std::sin(a); // along the normal in the bend plane
                add(cx - n * std::sin(phi), tubeRadius * std::cos(a), cz + n * std::cos(phi));
                const int p = s_.num_points;
                if (j > 0) engine::engine_add_line(s_, p, p - 1); // around the cross-section
                if (s > 0)
                    engine::engine_add_line(s_, p, p - kRing); // to the previous cross-section
            }
        }
        frame_ = multiply(frame_, engine::translation_matrix(bendRadius * std::sin(theta), 0,
                                                             bendRadius * (1 - std::cos(theta))));
        frame_ = multiply(frame_, engine::rotation_matrix(0, degrees));
    }

    void twist(double degrees) { frame_ = multiply(frame_, engine::rotation_matrix(degrees, 0)); }

  private:
    void add(double x, double y, double z) {
        const Vertex v = engine::transform_vertex({x, y, z, 1}, frame_);
        engine::engine_add_point(s_, v.x, v.y, v.z);
    }

    EngineState& s_;
    Matrix frame_;
};

// Centres the model on the origin and scales it into a 400-unit box, as the display factor
// brings a real tube to the size of the view.
void fitIntoView(EngineState& s) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 1; i <= s.num_points; ++i) {
        const double c[3] = {s.object_points[i].x, s.object_points[i].y, s.object_points[i].z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1.0});
    const double f = 400 / extent;
    for (int i = 1; i <= s.num_points; ++i) {
        Vertex& v = s.object_points[i];
        v = {(v.x - (lo[0] + hi[0]) / 2) * f, (v.y - (lo[1] + hi[1]) / 2) * f,
             (v.z - (lo[2] + hi[2]) / 2) * f, 1};
        s.world_points[i] = v;
    }
}

void buildTube(EngineState& s) {
    TubeScene tube(s);
    for (int row = 0; row < kRows; ++row) {
        tube.straight(20 + (row % 5) * 4, 5);
        tube.twist(35 + (row * 23) % 90);
        tube.bend(30 + (row * 37) % 120, 25, 5);
    }
    fitIntoView(s);
}

std::unique_ptr<engine::Form1> gForm;

void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(gForm->Picture1(), &event);
}

// A cursor path that keeps turning the view, so no two frames are alike.
QPoint cursorAt(long k) {
    return {300 + int(k % 240) - 120, 300 + int((k * 7) % 160) - 80};
}

void BM_DragFrame(benchmark::State& st) {
    if (engine::engine_state().num_points != kExpectedPoints ||
        engine::engine_state().num_lines != kExpectedLines) {
        st.SkipWithError("scene does not have the size of a 44-row tube");
        return;
    }
    pointer::setFixed(QPoint(300, 300));
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    long k = 1;
    for (auto _ : st) {
        pointer::setFixed(cursorAt(k++));
        sendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton); // turn, project, draw, copy
    }
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    st.counters["lines"] = engine::engine_state().num_lines;
}

// Baseline: the renderer alone, drawing the same scene turned the same way, with no event,
// no figures and no copy to the screen.
void BM_RenderOnly(benchmark::State& st) {
    EngineState& s = engine::engine_state();
    long k = 1;
    for (auto _ : st) {
        const QPoint p = cursorAt(k++);
        s.view_matrix = engine::rotation_matrix(-(p.y() - 300) / 15.0 * 3.14159265358979,
                                                (p.x() - 300) / 30.0 * 2 * 3.14159265358979);
        engine::render_frame(s);
        benchmark::DoNotOptimize(s.back_buffer.constBits());
    }
}

// The copy of a finished frame to the screen on its own.
void BM_PictureRepaint(benchmark::State& st) {
    for (auto _ : st)
        gForm->Picture1()->repaint();
}

BENCHMARK(BM_DragFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PictureRepaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Keeps the median of each benchmark so that the ratio can be printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    buildTube(engine::engine_state());
    gForm = std::make_unique<engine::Form1>();
    gForm->show();
    QCoreApplication::processEvents();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto drag = reporter.medians.find("BM_DragFrame");
    const auto render = reporter.medians.find("BM_RenderOnly");
    const auto copy = reporter.medians.find("BM_PictureRepaint");
    if (drag != reporter.medians.end() && render != reporter.medians.end()) {
        std::printf("drag frame median %.3f ms, renderer alone %.3f ms", drag->second,
                    render->second);
        if (copy != reporter.medians.end()) std::printf(", picture copy %.3f ms", copy->second);
        std::printf("; drag frame / renderer = %.2f\n", drag->second / render->second);
    }
    gForm.reset();
    benchmark::Shutdown();
    return 0;
}
