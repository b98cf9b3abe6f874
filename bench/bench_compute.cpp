// "berechnen" over a working table in a real database file: the runner, which writes all rows
// in one transaction, against the same computation storing each field in its own commit.
#include "bench/MedianReporter.h"
#include "bend/BendTable.h"
#include "bend/Computation.h"
#include "bend/RowColumns.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>

namespace {

namespace col = schema::col;

bend::JobValues job() {
    bend::JobValues j;
    j.r = 50.0;
    j.d = 20.0;
    j.s = 1.5;
    return j;
}

// One database file per table size, filled once with points whose numbers are shuffled.
struct Table {
    db::Database database;
    std::unique_ptr<db::Cursor> view;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Closed at the end of main, while Qt's SQL drivers are still there.
std::map<int, std::unique_ptr<Table>> g_tables;

Table& table(int rows) {
    auto& t = g_tables[rows];
    if (t) return *t;
    t = std::make_unique<Table>();
    const QString path = folder().filePath(QStringLiteral("bench%1.mdb").arg(rows));
    if (!t->database.open(path, db::Database::OpenMode::CreateIfMissing) ||
        !store::createTables(t->database)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        std::exit(1);
    }
    std::mt19937 rng(rows);
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::vector<int> numbers(static_cast<size_t>(rows));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    db::Transaction fill(&t->database);
    for (int nr : numbers)
        t->database.exec(
            QStringLiteral("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)"),
            {nr, coord(rng), coord(rng), coord(rng)});
    if (!fill.commit()) {
        std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
        std::exit(1);
    }
    t->view = std::make_unique<db::Cursor>(&t->database);
    t->view->setTable(QString::fromLatin1(schema::kWorkingTable));
    return *t;
}

// The baseline: the same sort, read and computation, then every field stored by itself, so
// each one is a statement and a commit of its own.
void fieldByField(db::Cursor& view, const bend::JobValues& j) {
    view.sortBy(QLatin1String(col::Nr));
    const bend::RowColumns columns(view, bend::kPointColumns);
    std::vector<bend::PointRow> rows;
    for (int r = 0; r < view.count(); ++r)
        rows.push_back(columns.read(view, r));
    const bend::BendTableResult result = bend::compute_bending_table(rows, j);
    for (int r = 0; r < view.count(); ++r) {
        const bend::PointResult& p = result.rows[static_cast<size_t>(r)];
        view.moveTo(r);
        for (const bend::PointColumn& entry : bend::kPointColumns) {
            if (!entry.write) continue;
            const bend::Num value = p.*entry.write;
            if (!value) continue;
            view.setValue(QLatin1String(entry.column), *value);
            view.update();
        }
    }
    view.moveFirst();
}

void BM_one_transaction(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    std::array<double, 3> runningAbs{};
    for (auto _ : state) {
        state.PauseTiming();
        t.view->requery(); // the view as loaded, unsorted
        state.ResumeTiming();
        const bend::RunOutcome outcome = bend::runBendingTable(*t.view, job(), runningAbs);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_field_by_field(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.view->requery();
        state.ResumeTiming();
        fieldByField(*t.view, job());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_one_transaction)->Arg(44)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// A commit per field costs a disk sync each: few runs are enough and all one can wait for.
BENCHMARK(BM_field_by_field)->Arg(44)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(BM_field_by_field)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL wants an application object
    num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_tables.clear();

    for (const int rows : {44, 1000}) {
        const std::string key = "/" + std::to_string(rows);
        const auto one = reporter.medians.find("BM_one_transaction" + key);
        const auto each = reporter.medians.find("BM_field_by_field" + key);
        if (one == reporter.medians.end() || each == reporter.medians.end()) continue;
        const double goal = rows == 44 ? 20.0 : 300.0;
        std::printf("%4d rows: one transaction %.2f ms (goal under %.0f ms: %s), "
                    "field by field %.1f ms, %.0fx slower\n",
                    rows, one->second, goal, one->second < goal ? "met" : "MISSED", each->second,
                    each->second / one->second);
    }
    return 0;
}
