// Importing a ten-bend tube from a STEP file, against the library's bare read and transfer of
// the same file and against the import without the scan of names; and refusing a 50 MB model
// of planes only by that scan, against the full read of the same file. Prints the medians and
// the goals (half a second for each).
#include "TubeModels.h"
#include "bench/MedianReporter.h"
#include "exchange/StepFaces.h"
#include "exchange/StepScan.h"
#include "exchange/StepTube.h"

#include <QTemporaryDir>
#include <STEPControl_Reader.hxx>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Made on first use and kept until the process ends; QTemporaryDir then deletes the directory with
// the models in it. std::exit destroys statics too, so the failure paths below also clean up.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The static is filled on the first call, and callers fetch the path before their timing loop, so
// writing the model is never timed and later repetitions reuse the file. The twelve points give
// ten bends, as the first and last are the tube's ends.
const QString& tenBendFile() {
    static const QString path = [] {
        tubemodels::Tube t;
        t.points = {{0, 0, 0},        {300, 0, 0},      {500, 250, 0},    {500, 400, 300},
                    {200, 600, 350},  {150, 600, 750},  {-200, 300, 800}, {-250, -100, 700},
                    {100, -300, 500}, {300, -300, 100}, {700, -100, 50},  {900, 300, 200}};
        t.inner = 16; // a hollow tube: twice the faces
        const QString p = folder().filePath(QStringLiteral("ten_bends.step"));
        if (!tubemodels::writeStep({t}, p)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
            std::exit(1);
        }
        return p;
    }();
    return path;
}

// Copies of a box's model, 50 MB of well-formed planes that the reader parses for seconds.
const QString& noTubeFile() {
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("boxes.step"));
        // 50 << 20 is 50 * 1,048,576 = 52,428,800.
        if (!tubemodels::writeManyBoxesStep(p, 50 << 20)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
            std::exit(1);
        }
        return p;
    }();
    return path;
}

// The import before the scan of names: the full read in its child process.
exchange::TubeImport fullRead(const QString& path) {
    return exchange::tubeFromRead(
        exchange::readFacesIsolated(path.toStdString(), exchange::kReadTimeoutMs));
}

// Each pass overwrites its reason, so the last one stays for main to compare. A benchmark left out
// by a filter leaves its string empty.
QString g_scanReason, g_fullReason;

void BM_refuse_no_tube(benchmark::State& state) {
    const QString path = noTubeFile();
    for (auto _ : state) {
        const exchange::TubeImport read = exchange::importStepTube(path);
        // SkipWithError marks the run as failed and ends the loop, but does not leave this pass:
        // the line after it still runs.
        if (read.tube) state.SkipWithError("a tube in a model of planes");
        g_scanReason = read.error;
    }
}
BENCHMARK(BM_refuse_no_tube)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_refuse_no_tube_full_read(benchmark::State& state) {
    const QString path = noTubeFile();
    for (auto _ : state) {
        const exchange::TubeImport read = fullRead(path);
        if (read.tube) state.SkipWithError("a tube in a model of planes");
        g_fullReason = read.error;
    }
}
// Fixed at one iteration, because the library would otherwise choose the count itself and one pass
// already takes seconds.
BENCHMARK(BM_refuse_no_tube_full_read)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_read_and_transfer(benchmark::State& state) {
    // ReadFile takes a plain char pointer, so the converted bytes are held here for the whole
    // loop, and the conversion stays out of the timing.
    const QByteArray path = tenBendFile().toUtf8();
    for (auto _ : state) {
        // A reader keeps the model it has loaded, so each pass starts with a new one and does the
        // whole work again.
        STEPControl_Reader reader;
        reader.ReadFile(path.constData());
        benchmark::DoNotOptimize(reader.TransferRoots());
    }
}
BENCHMARK(BM_read_and_transfer)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_import_step_tube(benchmark::State& state) {
    const QString path = tenBendFile();
    for (auto _ : state) {
        const exchange::TubeImport read = exchange::importStepTube(path);
        // A failed import can end early; reporting it as an error keeps such a time from passing
        // for a fast import.
        if (!read.tube) state.SkipWithError(qPrintable(read.error));
        benchmark::DoNotOptimize(read.tube);
    }
}
BENCHMARK(BM_import_step_tube)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Reads the same file as BM_import_step_tube, so the gap between the two medians is what the scan
// costs a file that does hold a tube.
void BM_import_step_tube_unscanned(benchmark::State& state) {
    const QString path = tenBendFile();
    for (auto _ : state) {
        const exchange::TubeImport read = fullRead(path);
        if (!read.tube) state.SkipWithError(qPrintable(read.error));
        benchmark::DoNotOptimize(read.tube);
    }
}
BENCHMARK(BM_import_step_tube_unscanned)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    tubemodels::quietLibrary();
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The keys must match the registered function names exactly. A name without a result yields 0
    // here, which is why the ratios below test their divisor first.
    const double import = reporter.medians["BM_import_step_tube"];
    const double read = reporter.medians["BM_read_and_transfer"];
    std::printf("ten-bend STEP import: median %.1f ms (goal under 500 ms: %s), of which the "
                "library's read and transfer %.1f ms (%.2f of the whole)\n",
                import, import < 500 ? "met" : "MISSED", read, import > 0 ? read / import : 0.0);
    const double unscanned = reporter.medians["BM_import_step_tube_unscanned"];
    // Above 1 the scan costs time: 210 ms with it and 200 ms without print 1.05.
    std::printf("ten-bend STEP import with the scan of names %.1f ms, without it %.1f ms "
                "(%.2f times)\n",
                import, unscanned, unscanned > 0 ? import / unscanned : 0.0);
    const double scan = reporter.medians["BM_refuse_no_tube"];
    const double full = reporter.medians["BM_refuse_no_tube_full_read"];
    // The ratio is full over scan, so 6000 ms against 100 ms prints 60. Two empty reasons are
    // equal but still print NO, since then neither benchmark gave a reason.
    std::printf("50 MB model without a tube surface: refused after the scan in %.1f ms (goal "
                "under 500 ms: %s), by the full read in %.1f ms (%.0f times as long); the same "
                "reason: %s\n",
                scan, scan < 500 ? "met" : "MISSED", full, scan > 0 ? full / scan : 0.0,
                g_scanReason == g_fullReason && !g_scanReason.isEmpty() ? "yes" : "NO");
    if (g_scanReason != g_fullReason)
        std::printf("  scan: %s\n  full read: %s\n", qPrintable(g_scanReason),
                    qPrintable(g_fullReason));
    // A missed goal shows only in the printed text; the exit code stays 0.
    return 0;
}
