// One mouse-drag frame of the 3D view on a scene the size of a 44-row tube, against the bare
// renderer.
#include "bench/MedianReporter.h"
#include "bench/SyntheticTube.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/ui/Form1.h"
#include "platform/PointerSource.h"
#include "platform/widgets/Dialogs.h"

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

namespace {

EngineState gState;          // the program's one scene and view
widgets::QtDialogs gDialogs; // never opened: drags use no dialog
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
    if (gState.scene.num_points != bench::kTubePoints ||
        gState.scene.num_lines != bench::kTubeLines) {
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
    st.counters["lines"] = gState.scene.num_lines;
}

// Baseline: the renderer alone, drawing the same scene turned the same way, with no event,
// no figures and no copy to the screen.
void BM_RenderOnly(benchmark::State& st) {
    EngineState& s = gState;
    long k = 1;
    for (auto _ : st) {
        const QPoint p = cursorAt(k++);
        s.view.view_matrix = engine::rotation_matrix(-(p.y() - 300) / 15.0 * 3.14159265358979,
                                                     (p.x() - 300) / 30.0 * 2 * 3.14159265358979);
        engine::renderFrame(s);
        benchmark::DoNotOptimize(s.picture.back_buffer.constBits());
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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    bench::buildTube(gState);
    gForm = std::make_unique<engine::Form1>(gState, gDialogs);
    gForm->show();
    QCoreApplication::processEvents();

    bench::MedianReporter reporter;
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
