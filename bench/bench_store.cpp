// Saving and opening a 1,000-row job: in the station's own file against a PostgreSQL server on
// this machine, in the same run. Without a server that can run here it says why and ends.
#include "bench/MedianReporter.h"
#include "bend/JobDocument.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/PgServer.h"
#include "support/TempDatabase.h"
#include "workshop/JobStore.h"
#include "workshop/Jobs.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Serves as the number of rows filled in, as the random seed, and as the count that BM_open
// expects back.
constexpr int kRows = 1000;

// Made in main and ended there, while the application object that their connections need is
// still there.
std::unique_ptr<support::PgServer> g_server;

// Valid only between the make_unique and the reset in main; outside that span there is nothing to
// dereference.
support::PgServer& server() {
    return *g_server;
}

db::Server where() {
    return {server().host(), server().port(), server().database(), server().user()};
}

// One station: its file with a working table of kRows computed-looking rows, and a job
// document on it whose jobs go to the file or to the server.
struct Station {
    // Members are destroyed in reverse order, so the job goes before the connection and the file
    // it was given pointers to. Keep it declared after both.
    support::TempDatabase file;
    db::Database serverConnection;
    std::unique_ptr<bend::JobDocument> job;
    db::Location store;
    int saved = 0;

    bool make(bool onServer) {
        if (!file.make()) return false;
        // A fixed seed gives the file station and the server station the same rows, so their times
        // compare like with like.
        std::mt19937 rng(kRows);
        std::uniform_real_distribution<double> value(-500.0, 500.0);
        // One transaction round all the inserts, so that filling does not pay for a commit per
        // row.
        db::Transaction fill(file.get());
        for (int nr = 1; nr <= kRows; ++nr) {
            QVariantList values{nr};
            // Eleven values after Nr make up the twelve placeholders of the statement.
            for (int i = 0; i < 11; ++i)
                values << num::roundHalfEven(value(rng), 2);
            if (!file->exec(QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, bw, vw, vwa, X, "
                                           "Y, Z, XA, YA, ZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                           "?, ?, ?)"),
                            values))
                return false;
        }
        if (!fill.commit()) return false;
        job = std::make_unique<bend::JobDocument>(file.get());
        store = db::Location(file.path());
        // The server has to be set in two places: on the document, which is all that openJob
        // receives, and in the store location that saveJob takes. The tables are prepared before
        // either is set.
        if (onServer) {
            if (!serverConnection.openServer(where()) ||
                !workshop::prepareServerTables(serverConnection))
                return false;
            job->setJobStore(&serverConnection);
            store.server = where();
        }
        return true;
    }

    // Under a name not taken yet.
    bool saveNext(QString* name = nullptr) {
        // The counter goes up before the save and stays up if it fails, so a name is never used
        // twice on one station: "Auftrag 1", then "Auftrag 2".
        const QString next = QStringLiteral("Auftrag %1").arg(++saved);
        if (name) *name = next;
        return workshop::saveJob(next, *job, store).outcome == workshop::SaveOutcome::Saved;
    }
};

std::unique_ptr<Station> g_stations[2]; // in the file, on the server

Station& station(bool onServer) {
    // A reference to the array slot, so the assignment below fills it and later calls return at
    // once. BM_save and BM_open therefore share a station, and jobs saved by one are still stored
    // when the other runs.
    std::unique_ptr<Station>& made = g_stations[onServer ? 1 : 0];
    if (made) return *made;
    made = std::make_unique<Station>();
    Station& s = *made;
    if (!s.make(onServer)) {
        std::fprintf(stderr, "the %s station could not be made\n", onServer ? "server" : "file");
        std::exit(1);
    }
    return s;
}

void BM_save(benchmark::State& state, bool onServer) {
    // Fetched before the loop, so making and filling the station is not measured.
    Station& s = station(onServer);
    for (auto _ : state)
        if (!s.saveNext()) state.SkipWithError("the job was not saved");
}

void BM_open(benchmark::State& state, bool onServer) {
    Station& s = station(onServer);
    QString name;
    // Saves a job of its own, untimed, so that opening also works when a filter leaves BM_save
    // out.
    if (!s.saveNext(&name)) {
        state.SkipWithError("the job to open was not saved");
        return;
    }
    for (auto _ : state) {
        // Every row read, or the open did not happen.
        if (!workshop::openJob(name, *s.job) || s.job->workingView()->count() != kRows)
            state.SkipWithError("the job was not opened whole");
    }
}

// The second argument becomes part of the name, as in "BM_save/file". main looks the medians up by
// exactly these names.
BENCHMARK_CAPTURE(BM_save, file, false)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_save, server, true)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_open, file, false)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_open, server, true)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString why = support::PgServer::unavailableReason();
    if (!why.isEmpty()) {
        std::printf("bench_store skipped: no PostgreSQL server can run here: %s\n",
                    qPrintable(why));
        // Skipping counts as success unless a server is required, in which case the exit code is
        // 1.
        return support::PgServer::required() ? 1 : 0;
    }
    g_server = std::make_unique<support::PgServer>();
    if (!server().start()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server().lastError()));
        g_server.reset();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // -1 stands for a benchmark that did not run, which the > 0 tests below sort out.
    const auto median = [&](const char* name) {
        const auto found = reporter.medians.find(name);
        return found == reporter.medians.end() ? -1.0 : found->second;
    };
    const double saveFile = median("BM_save/file"), saveServer = median("BM_save/server");
    const double openFile = median("BM_open/file"), openServer = median("BM_open/server");
    // Printed only when all four medians exist. The factors are server over file: 30 ms against 10
    // ms prints 3.0 times.
    if (saveFile > 0 && saveServer > 0 && openFile > 0 && openServer > 0)
        std::printf("%d rows: save %.1f ms in the file, %.1f ms on the server (%.1f times); open "
                    "%.1f ms in the file, %.1f ms on the server (%.1f times)\n",
                    kRows, saveFile, saveServer, saveServer / saveFile, openFile, openServer,
                    openServer / openFile);
    // The order matters: the stations first, since one holds an open connection, then the server,
    // and both while the application object still exists.
    for (std::unique_ptr<Station>& s : g_stations)
        s.reset();
    g_server.reset();
    return 0;
}
