// Building a 44-row tube from a working view: own raster vs QPainter, with and without the
// machine check, and one step with and without the models kept per row.
#include "bench/MedianReporter.h"
#include "bench/SyntheticTube.h"
#include "bench/TubeJob.h"
#include "bend/Store.h"
#include "bend/TubeRows.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/ViewPort.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/Raster.h"
#include "simulation/ContactCheck.h"
#include "simulation/HandOver.h"
#include "simulation/TubeWalk.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 569, kHeight = 449; // the picture of the 3D view

// The view as the builder sees it, headless: every frame drawn into a picture-sized image,
// the view-angle dialog at its defaults (0, 180), perspective mode.
class BenchView : public ViewPort {
  public:
    explicit BenchView(EngineState& s, bool painter) : m_s(s), m_painter(painter) {
        engine_start_view(m_s, kWidth, kHeight);
        reapply_view();
    }
    void engine_render() override {
        if (m_painter)
            paintWithQpainter();
        else
            renderFrame(m_s);
        ++frames;
        if (!summing) return;
        // Every frame's picture, mixed into one figure: a change of the model's numbers that
        // moves a single pixel of a single frame changes it.
        const QImage& image = m_s.picture.back_buffer;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = image.constScanLine(y);
            for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
                checksum = (checksum ^ line[i]) * 1099511628211ull;
        }
    }
    void show_stats() override { engine::show_stats(m_s); }
    void reset_stats() override { engine::reset_stats(m_s); }
    void reapply_view() override {
        const bool bake = engine_apply_view_angles(m_s, 0, 180); // the dialog's defaults
        renderWithStats();
        if (bake) copyWorldIntoObject(m_s);
    }
    void restore() override {
        restore_world_points(m_s);
        engine_reset_view(m_s);
        renderWithStats();
    }
    void showNotice(const QString&) override {}

    int frames = 0;
    bool summing = false; // only outside the timed runs: it reads every frame's pixels
    std::uint64_t checksum = 14695981039346656037ull; // FNV-1a over every frame drawn

  private:
    // The same frame with QPainter::drawLine: same projection and rounding, the painter's own
    // aliased one-pixel pens instead of the scanline writer.
    void paintWithQpainter() {
        QImage& image = m_s.picture.back_buffer;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, kWidth, kHeight, QColor::fromRgb(m_s.picture.back_brush));
        p.setPen(QPen(QColor::fromRgb(m_s.picture.fore_pen), 1));
        p.drawRect(0, 0, kWidth - 1, kHeight - 1);
        projectFrame(m_s);
        const double off = m_s.view.centre_offset;
        const auto px = [&](double scale, double v) {
            return static_cast<int>(std::clamp(raster::roundPixel(scale * v + off), -1e6, 1e6));
        };
        const auto line = [&](const Vertex& a, const Vertex& b, double scale) {
            p.drawLine(px(scale, a.x), px(scale, a.y), px(scale, b.x), px(scale, b.y));
        };
        if (m_s.scene.num_lines != 0 && m_s.scene.num_points != 0 && !m_s.view.suppress_lines)
            for (int i = 1; i <= m_s.scene.num_lines; ++i)
                line(m_s.frame.screen_points[m_s.scene.line_list[i].a],
                     m_s.frame.screen_points[m_s.scene.line_list[i].b], m_s.view.view_scale);
        for (int k = 1; k <= 3; ++k) {
            p.setPen(QPen(QColor::fromRgb(m_s.picture.axis_pens[k - 1]), 1));
            line(m_s.overlays.axis_world_points[m_s.overlays.axis_lines[k].a],
                 m_s.overlays.axis_world_points[m_s.overlays.axis_lines[k].b], 1);
        }
    }

    EngineState& m_s;
    bool m_painter;
};

using bench::Job;

Job& job() {
    static Job j;
    return j;
}

constexpr int kCoilRows = 200; // a heat-exchanger coil

Job& coil() {
    static Job j(kCoilRows);
    return j;
}

// A machine body round the bend point, beside the tube, where every bend swings the tube by:
// the check's quick tests let little through at a distance, so a near box is the hard case.
void placeMachine(EngineState& s) {
    const double x[2] = {-60, 60}, y[2] = {3, 40}, z[2] = {-60, -5};
    s.overlays.machine_points[1] = Vertex{0, 0, 0, 1};
    s.overlays.outline_built = true;
    const int corner[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
                              {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 8; ++k)
        s.overlays.machine_points[k + 2] =
            Vertex{x[corner[k][0]], y[corner[k][1]], z[corner[k][2]], 1};
    for (int i = 0; i < 22; ++i) // the box's edges, so that the frames draw it too
        s.overlays.machine_lines[i + 1] = Line{2 + i % 8, 2 + (i + 1) % 8};
}

void buildWholeTube(benchmark::State& state, bool painter, bool machine = false, Job& j = job()) {
    EngineState s;
    BenchView view(s, painter);
    if (machine) placeMachine(s);
    int frames = 0, contacts = 0;
    for (auto _ : state) {
        simulation::BendInput input; // a fresh view: the first row starts a new model
        view.frames = 0;
        contacts = simulation::show_tube(*j.view, j.main, input, s, view).contacts;
        frames = view.frames;
        benchmark::DoNotOptimize(s.picture.back_buffer.constBits());
    }
    state.counters["frames"] = frames;
    state.counters["points"] = s.scene.num_points;
    if (machine) state.counters["bends_hitting"] = contacts;
}

double& keptMegabytes() {
    static double megabytes = 0;
    return megabytes;
}
double& coilKeptMegabytes() {
    static double megabytes = 0;
    return megabytes;
}

void BM_build_own(benchmark::State& state) {
    buildWholeTube(state, false);
}
void BM_build_qpainter(benchmark::State& state) {
    buildWholeTube(state, true);
}
// The same build with a machine outline shown, so every move and frame is checked against it.
void BM_build_checked(benchmark::State& state) {
    buildWholeTube(state, false, true);
}

void BM_build_own_200(benchmark::State& state) {
    buildWholeTube(state, false, false, coil());
}

// The tube model alone, as the worksheet's picture builds it: every row, no frame drawn.
void buildModel(benchmark::State& state, Job& j) {
    std::vector<bend::TubeRow> rows;
    for (int row = 0; row < j.view->count(); ++row)
        rows.push_back(bend::tubeRowAt(*j.view, row));
    int points = 0;
    for (auto _ : state) {
        const simulation::BuiltTube tube = simulation::buildTube(rows, j.main);
        points = tube.state.scene.num_points;
        benchmark::DoNotOptimize(tube.state.scene.object_points.data());
    }
    state.counters["points"] = points;
}
void BM_model_44(benchmark::State& state) {
    buildModel(state, job());
}
void BM_model_200(benchmark::State& state) {
    buildModel(state, coil());
}

// "->" at bend 43 of 44: the field becomes "44", which differs from the counter, so the tube
// is rebuilt from the first row; the stepper then runs once more and builds nothing.
void BM_step_43_to_44(benchmark::State& state) {
    Job& j = job();
    EngineState s;
    BenchView view(s, false);
    simulation::BendInput input;
    for (auto _ : state) {
        state.PauseTiming();
        input.zaehler = QStringLiteral("43");
        state.ResumeTiming();
        std::optional<QString> next = QStringLiteral("44");
        while (next)
            next = simulation::step_to_bend(*next, *j.view, j.main, input, s, view);
    }
    state.counters["points"] = s.scene.num_points;
}

// "->" from the counter at one bend to the field at the next, with the model after every row
// kept by "3-D Ansicht" before; gives the size of the kept models in MB.
double stepKept(benchmark::State& state, Job& j, const QString& from, const QString& to) {
    EngineState s;
    BenchView view(s, false);
    simulation::BendInput input;
    simulation::KeptBends kept;
    simulation::show_tube(*j.view, j.main, input, s, view, &kept);
    for (auto _ : state) {
        state.PauseTiming();
        input.zaehler = from;
        state.ResumeTiming();
        std::optional<QString> next = to;
        while (next)
            next = simulation::step_to_bend(*next, *j.view, j.main, input, s, view, &kept);
    }
    state.counters["points"] = s.scene.num_points;
    state.counters["kept_states"] = kept.count();
    state.counters["kept_MB"] = kept.bytes() / (1024.0 * 1024.0);
    return kept.bytes() / (1024.0 * 1024.0);
}

// The same "->" with the kept models: the model after bend 43 is taken back and only row 44 is
// built, its 17 frames drawn.
void BM_step_43_to_44_kept(benchmark::State& state) {
    keptMegabytes() = stepKept(state, job(), QStringLiteral("43"), QStringLiteral("44"));
}

// The frames of a whole build (with or without the machine) and of the kept "->", summed once
// outside the timing: the figures are the same before and after a change that keeps pixels.
struct FrameSums {
    std::uint64_t build = 0, checked = 0, step = 0;
    int contacts = 0;
};

FrameSums frameSums() {
    FrameSums sums;
    Job& j = job();
    for (const bool machine : {false, true}) {
        EngineState s;
        BenchView view(s, false);
        if (machine) placeMachine(s);
        view.summing = true;
        simulation::BendInput input;
        const int contacts = simulation::show_tube(*j.view, j.main, input, s, view).contacts;
        (machine ? sums.checked : sums.build) = view.checksum;
        if (machine) sums.contacts = contacts;
    }
    EngineState s;
    BenchView view(s, false);
    simulation::BendInput input;
    simulation::KeptBends kept;
    simulation::show_tube(*j.view, j.main, input, s, view, &kept);
    view.summing = true;
    input.zaehler = QStringLiteral("43");
    std::optional<QString> next = QStringLiteral("44");
    while (next)
        next = simulation::step_to_bend(*next, *j.view, j.main, input, s, view, &kept);
    sums.step = view.checksum;
    return sums;
}

// "->" at bend 199 of the coil, with the models kept by "3-D Ansicht" before.
void BM_step_199_to_200_kept(benchmark::State& state) {
    coilKeptMegabytes() = stepKept(state, coil(), QStringLiteral("199"), QStringLiteral("200"));
}

constexpr int kRepetitions = 3;
BENCHMARK(BM_build_own)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_build_qpainter)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_build_checked)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_step_43_to_44)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_step_43_to_44_kept)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_build_own_200)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_model_44)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_model_200)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_step_199_to_200_kept)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the database driver wants an application object
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto figure = [&](const char* name, double& wall, double& cpu) {
        const auto w = reporter.medians.find(name);
        const auto c = reporter.cpuMedians.find(name);
        if (w == reporter.medians.end() || c == reporter.cpuMedians.end()) return false;
        wall = w->second;
        cpu = c->second;
        return true;
    };
    double own = 0, ownCpu = 0, painter = 0, painterCpu = 0, step = 0, stepCpu = 0;
    if (figure("BM_build_own", own, ownCpu) && figure("BM_build_qpainter", painter, painterCpu))
        std::printf("44-row build, median: own %.1f ms (processor %.1f ms), QPainter %.1f ms "
                    "(processor %.1f ms), ratio QPainter/own %.1f (processor %.1f)\n",
                    own, ownCpu, painter, painterCpu, painter / own, painterCpu / ownCpu);
    double checked = 0, checkedCpu = 0;
    if (figure("BM_build_own", own, ownCpu) && figure("BM_build_checked", checked, checkedCpu)) {
        const double more = (checkedCpu / ownCpu - 1) * 100;
        std::printf("44-row build with the machine check (every line of the tube, through every "
                    "move), median: %.1f ms (processor %.1f ms); the check's extra time %.1f ms "
                    "of processor time, %+.1f %% against the build alone (goal: under 20 %%, "
                    "%.1f ms: %s)\n",
                    checked, checkedCpu, checkedCpu - ownCpu, more, ownCpu * 0.2,
                    more < 20 ? "met" : "missed");
    }
    if (figure("BM_step_43_to_44", step, stepCpu))
        std::printf("one \"->\" at bend 43 of 44, median: %.1f ms (processor %.1f ms)\n", step,
                    stepCpu);
    double kept = 0, keptCpu = 0;
    if (figure("BM_step_43_to_44", step, stepCpu) && figure("BM_step_43_to_44_kept", kept, keptCpu))
        std::printf("the same \"->\" with kept models, median: %.2f ms (processor %.2f ms), "
                    "%.0fx faster than from the first row (goal: 10x and under 50 ms: %s); "
                    "kept models of 44 bends: %.1f MB (goal: under 64 MB: %s)\n",
                    kept, keptCpu, step / kept, step / kept >= 10 && kept < 50 ? "met" : "missed",
                    keptMegabytes(), keptMegabytes() < 64 ? "met" : "missed");
    double coilBuild = 0, coilBuildCpu = 0, model = 0, modelCpu = 0, coilModel = 0,
           coilModelCpu = 0, coilStep = 0, coilStepCpu = 0;
    if (figure("BM_build_own", own, ownCpu) && figure("BM_build_own_200", coilBuild, coilBuildCpu))
        std::printf("200-row build in the view (every frame drawn), median: %.0f ms (processor "
                    "%.0f ms), %.1fx the 44-row build (goal: at most 5x: %s)\n",
                    coilBuild, coilBuildCpu, coilBuildCpu / ownCpu,
                    coilBuildCpu <= 5 * ownCpu ? "met" : "missed");
    if (figure("BM_model_44", model, modelCpu) && figure("BM_model_200", coilModel, coilModelCpu))
        std::printf("the tube model alone (no frame), median: 44 rows %.1f ms, 200 rows %.1f ms "
                    "(processor %.1f and %.1f ms), %.1fx (goal: at most 5x: %s)\n",
                    model, coilModel, modelCpu, coilModelCpu, coilModelCpu / modelCpu,
                    coilModelCpu <= 5 * modelCpu ? "met" : "missed");
    if (figure("BM_step_199_to_200_kept", coilStep, coilStepCpu))
        std::printf("one \"->\" at bend 199 of 200 with kept models, median: %.1f ms (processor "
                    "%.1f ms; goal: under 50 ms: %s); kept models of 200 bends: %.1f MB (goal: "
                    "under 256 MB: %s)\n",
                    coilStep, coilStepCpu, coilStep < 50 ? "met" : "missed", coilKeptMegabytes(),
                    coilKeptMegabytes() < 256 ? "met" : "missed");
    const FrameSums sums = frameSums();
    std::printf("frame checksums: build %016llx, build with the machine %016llx (%d bends "
                "hitting), kept \"->\" %016llx\n",
                static_cast<unsigned long long>(sums.build),
                static_cast<unsigned long long>(sums.checked), sums.contacts,
                static_cast<unsigned long long>(sums.step));
    return 0;
}
