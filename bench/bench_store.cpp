// Saving and opening a job of 1,000 and of 10,000 rows: in the station's own file against a
// PostgreSQL server on this machine, in the same run, each ratio against its goal, both stores
// keeping what they commit through a power cut. Without a server that can run here it says why
// and ends.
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
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSizes[] = {1000, 10000};
// The goals: a save on the server at most twice the file's time, an open at most one and a half.
constexpr double kSaveGoal = 2.0;
constexpr double kOpenGoal = 1.5;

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

// One station: its file with a working table of `rows` computed-looking rows, and a job
// document on it whose jobs go to the file or to the server.
struct Station {
    int rows = 0;
    // Members are destroyed in reverse order, so the job goes before the connection and the file
    // it was given pointers to. Keep it declared after both.
    support::TempDatabase file;
    db::Database serverConnection;
    std::unique_ptr<bend::JobDocument> job;
    db::Location store;
    int saved = 0;

    bool make(bool onServer, int count) {
        rows = count;
        if (!file.make()) return false;
        std::mt19937 rng(static_cast<unsigned>(rows));
        std::uniform_real_distribution<double> value(-500.0, 500.0);
        db::Transaction fill(file.get());
        for (int nr = 1; nr <= rows; ++nr) {
            QVariantList values{nr};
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
        // The stations share one server: each its own names.
        const QString next = QStringLiteral("Auftrag %1-%2").arg(rows).arg(++saved);
        if (name) *name = next;
        const workshop::SaveResult saved = workshop::saveJob(next, *job, store);
        if (saved.outcome != workshop::SaveOutcome::Saved)
            std::fprintf(stderr, "%s not saved: %s\n", qPrintable(next), qPrintable(saved.message));
        return saved.outcome == workshop::SaveOutcome::Saved;
    }
};

std::map<std::pair<bool, int>, std::unique_ptr<Station>> g_stations; // by server, rows

Station& station(bool onServer, int rows) {
    std::unique_ptr<Station>& made = g_stations[{onServer, rows}];
    if (made) return *made;
    made = std::make_unique<Station>();
    Station& s = *made;
    if (!s.make(onServer, rows)) {
        std::fprintf(stderr, "the %s station could not be made\n", onServer ? "server" : "file");
        std::exit(1);
    }
    return s;
}

void BM_save(benchmark::State& state, bool onServer) {
    Station& s = station(onServer, static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!s.saveNext()) state.SkipWithError("the job was not saved");
}

// One value a store reports about itself, as text; "?" when it does not answer.
QString setting(db::Database& store, const QString& query) {
    QSqlQuery q(store.handle());
    return store.exec(q, query) && q.next() ? q.value(0).toString() : QStringLiteral("?");
}

// What each store guarantees for a commit, read from the stores themselves: a save opens the
// file anew, so a new connection to it shows what the save's has.
void printDurability() {
    Station& file = station(false, kSizes[0]);
    db::Database probe;
    if (!probe.open(file.file.path(), db::Database::OpenMode::ExistingOnly)) return;
    db::Database& onServer = file.serverConnection.isOpen()
                                 ? file.serverConnection
                                 : station(true, kSizes[0]).serverConnection;
    std::printf("the file: journal_mode %s, synchronous %s (2: synced at every commit); the "
                "server: fsync %s, synchronous_commit %s\n",
                qPrintable(setting(probe, QStringLiteral("PRAGMA journal_mode"))),
                qPrintable(setting(probe, QStringLiteral("PRAGMA synchronous"))),
                qPrintable(setting(onServer, QStringLiteral("SHOW fsync"))),
                qPrintable(setting(onServer, QStringLiteral("SHOW synchronous_commit"))));
}

void BM_open(benchmark::State& state, bool onServer) {
    Station& s = station(onServer, static_cast<int>(state.range(0)));
    QString name;
    if (!s.saveNext(&name)) {
        state.SkipWithError("the job to open was not saved");
        return;
    }
    for (auto _ : state) {
        // Every row read, or the open did not happen.
        if (!workshop::openJob(name, *s.job) || s.job->workingView()->count() != s.rows)
            state.SkipWithError("the job was not opened whole");
    }
}

// File and server of one size one after the other, so that both meet the machine alike.
// Each save adds a job, and a store's save grows slower as it holds more: both stores save as
// many times, so that each meets a store of the same size.
BENCHMARK_CAPTURE(BM_save, file, false)
    ->Arg(1000)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_save, file, false)
    ->Arg(10000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_save, server, true)
    ->Arg(1000)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_save, server, true)
    ->Arg(10000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_open, file, false)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_open, server, true)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString why = support::PgServer::unavailableReason();
    if (!why.isEmpty()) {
        std::printf("bench_store skipped: no PostgreSQL server can run here: %s\n",
                    qPrintable(why));
        return support::PgServer::required() ? 1 : 0;
    }
    g_server = std::make_unique<support::PgServer>();
    // The file syncs each commit to disk: the server, to be compared with it, does too.
    g_server->setDurable(true);
    if (!server().start()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server().lastError()));
        g_server.reset();
        return 1;
    }
    // The repetitions of file and server taken in turn, in a mixed order: a machine busy with
    // other work, or a disk slow to sync for a while, then meets both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The server works in a process of its own: wall-clock time is what a user waits.
    const auto median = [&](const std::string& name) {
        const auto found = reporter.medians.find(name);
        return found == reporter.medians.end() ? -1.0 : found->second;
    };
    printDurability();
    bool allMet = true;
    for (const int rows : kSizes) {
        const std::string n = "/" + std::to_string(rows);
        const double saveFile = median("BM_save/file" + n),
                     saveServer = median("BM_save/server" + n);
        const double openFile = median("BM_open/file" + n),
                     openServer = median("BM_open/server" + n);
        if (saveFile <= 0 || saveServer <= 0 || openFile <= 0 || openServer <= 0) {
            std::printf("%d rows: a benchmark did not run\n", rows);
            allMet = false;
            continue;
        }
        const double save = saveServer / saveFile, open = openServer / openFile;
        allMet = allMet && save <= kSaveGoal && open <= kOpenGoal;
        std::printf("%d rows: save %.1f ms in the file, %.1f ms on the server: %.2f times "
                    "(goal at most %.1f, %s); open %.1f ms in the file, %.1f ms on the server: "
                    "%.2f times (goal at most %.1f, %s)\n",
                    rows, saveFile, saveServer, save, kSaveGoal,
                    save <= kSaveGoal ? "met" : "MISSED", openFile, openServer, open, kOpenGoal,
                    open <= kOpenGoal ? "met" : "MISSED");
    }
    std::printf("bench_store: %s\n", allMet ? "every goal met" : "a goal missed");
    g_stations.clear();
    g_server.reset();
    return 0;
}
