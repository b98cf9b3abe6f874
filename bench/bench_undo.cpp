// "&berechnen" on a job of 1,000 points with its step kept for Strg+Z (the table read before and
// after, the differences kept) against the same computation keeping no step, in the same run.
#include "bench/MedianReporter.h"
#include "bend/JobDocument.h"
#include "bend/Store.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPoints = 1000;

// A working table of kPoints points, a zigzag that bends at every point, on a file of its own.
struct Station {
    QTemporaryDir dir;
    db::Database database;
    std::unique_ptr<bend::JobDocument> job;

    bool make() {
        if (!database.open(dir.filePath(QStringLiteral("bench.mdb")),
                           db::Database::OpenMode::CreateIfMissing) ||
            !store::createTables(database))
            return false;
        db::Transaction fill(&database);
        for (int nr = 1; nr <= kPoints; ++nr) {
            const int axis = nr % 3;
            if (!database.exec(
                    QStringLiteral("insert into Koordinaten (Nr, X, Y, Z) values "
                                   "(?, ?, ?, ?)"),
                    {nr, axis == 0 ? 100 + nr % 7 : 0, axis == 1 ? 80 : 0, axis == 2 ? 120 : 0}))
                return false;
        }
        if (!fill.commit()) return false;
        job = std::make_unique<bend::JobDocument>(&database);
        job->workingView()->requery();
        job->setTubeData(QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("0"));
        return true;
    }
};

void computeOnce(benchmark::State& state, bool keepSteps) {
    Station station;
    if (!station.make()) {
        state.SkipWithError("no working table");
        return;
    }
    station.job->keepSteps(keepSteps);
    bool flip = false;
    for (auto _ : state) {
        // Another stretch each time, so that every computation writes every row anew.
        state.PauseTiming();
        flip = !flip;
        station.job->setStretchText(flip ? QStringLiteral("1") : QStringLiteral("0"));
        state.ResumeTiming();
        station.job->compute_bending_table();
    }
}

void BM_compute_without_step(benchmark::State& state) {
    computeOnce(state, false);
}
void BM_compute_with_step(benchmark::State& state) {
    computeOnce(state, true);
}

BENCHMARK(BM_compute_without_step)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5);
BENCHMARK(BM_compute_with_step)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL wants an application object
    num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Real time counts the file's writes, CPU time is steadier on a busy machine: both.
    for (const auto* medians : {&reporter.medians, &reporter.cpuMedians}) {
        const auto without = medians->find("BM_compute_without_step");
        const auto with = medians->find("BM_compute_with_step");
        if (without == medians->end() || with == medians->end()) continue;
        std::printf("berechnen on %d points (%s): %.1f ms keeping no step, %.1f ms keeping it "
                    "for Strg+Z (%.2fx)\n",
                    kPoints, medians == &reporter.medians ? "real time" : "CPU time",
                    without->second, with->second, with->second / without->second);
    }
    return 0;
}
