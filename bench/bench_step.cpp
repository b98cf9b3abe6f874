// Importing a ten-bend tube from a STEP file, against the library's bare read and transfer of
// the same file as the baseline; prints the medians and the goal of half a second.
#include "TubeModels.h"
#include "bench/MedianReporter.h"
#include "exchange/StepTube.h"

#include <QTemporaryDir>
#include <STEPControl_Reader.hxx>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Created on first use and removed with its contents when the program's statics are destroyed,
// which std::exit does too.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The initialiser runs once, so both benchmarks read the same file. Each fetches the path before
// its loop, which keeps the writing out of the measured time.
const QString& tenBendFile() {
    static const QString path = [] {
        tubemodels::Tube t;
        // Twelve points: the two ends and ten corners between them, one per bend.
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

void BM_read_and_transfer(benchmark::State& state) {
    // Kept in a named variable because constData() points into it for as long as the loop runs.
    const QByteArray path = tenBendFile().toUtf8();
    for (auto _ : state) {
        // A new reader for every pass, so no pass finds a model that an earlier one loaded.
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
        // A failed import is reported with the importer's own message, so it does not pass for a
        // fast run.
        if (!read.tube) state.SkipWithError(qPrintable(read.error));
        benchmark::DoNotOptimize(read.tube);
    }
}
BENCHMARK(BM_import_step_tube)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    tubemodels::quietLibrary();
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double import = reporter.medians["BM_import_step_tube"];
    const double read = reporter.medians["BM_read_and_transfer"];
    // The share is the bare read over the whole import: 120 ms of 400 ms prints 0.30. An import
    // time of 0 prints 0.00 and avoids the division.
    std::printf("ten-bend STEP import: median %.1f ms (goal under 500 ms: %s), of which the "
                "library's read and transfer %.1f ms (%.2f of the whole)\n",
                import, import < 500 ? "met" : "MISSED", read, import > 0 ? read / import : 0.0);
    return 0;
}
