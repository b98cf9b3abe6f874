// "3-D Ansicht" of 44 rows in the real 3D view window on an X server, frames put on the screen
// one by one against at the screen's pace.
#include "bench/MedianReporter.h"
#include "bench/TubeJob.h"
#include "engine/ui/Form1.h"
#include "platform/widgets/Dialogs.h"
#include "simulation/TubeWalk.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct View {
    engine::EngineState state;
    widgets::QtDialogs dialogs; // the view's file menu is not used here
    engine::Form1 form{state, dialogs};

    View() {
        form.show();
        // Wait until the window is on the screen: frames before that are not shown at all.
        for (int i = 0; i < 1000 && !(form.windowHandle() && form.windowHandle()->isExposed()); ++i)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
};

// Made in main once the application exists, and gone before it ends.
View* gView = nullptr;

void buildInView(benchmark::State& state, bool paced) {
    bench::Job& job = *[] {
        static bench::Job j;
        return &j;
    }();
    View& v = *gView;
    v.form.setScreenPacing(paced);
    quint64 presented = 0;
    for (auto _ : state) {
        simulation::BendInput input;
        const quint64 before = v.form.framesPresented();
        simulation::show_tube(*job.view, job.main, input, v.state, v.form);
        presented = v.form.framesPresented() - before;
        QApplication::processEvents(); // what the window system has to say between two builds
    }
    state.counters["presented"] = static_cast<double>(presented);
}

void BM_view_every_frame(benchmark::State& state) {
    buildInView(state, false);
}
void BM_view_paced(benchmark::State& state) {
    buildInView(state, true);
}

BENCHMARK(BM_view_every_frame)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_view_paced)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    // Only an X server shows what putting frames on a screen costs.
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!display || !*display || (platform && std::string(platform) != "xcb")) {
        std::printf("bench_view skipped: it needs an X server (DISPLAY set and "
                    "QT_QPA_PLATFORM=xcb); scripts/bench_xcb.sh runs it under Xvfb\n");
        return 0;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::MedianReporter reporter;
    auto view = std::make_unique<View>();
    gView = view.get();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gView = nullptr;
    view.reset();
    const auto every = reporter.medians.find("BM_view_every_frame");
    const auto paced = reporter.medians.find("BM_view_paced");
    if (every != reporter.medians.end() && paced != reporter.medians.end())
        std::printf("\"3-D Ansicht\" of 44 rows on %s, median: every frame shown %.0f ms, at "
                    "the screen's pace %.0f ms, %.1fx faster (goal: 2x: %s)\n",
                    qPrintable(QGuiApplication::platformName()), every->second, paced->second,
                    every->second / paced->second,
                    every->second / paced->second >= 2 ? "met" : "missed");
    return 0;
}
