// Point tables from outside: reading the largest table taken against refusing a text ten times
// as long, and storing 10,000 points with one statement each in one transaction against
// adding them row by row through the working view, as "&neu" does.
#include "bench/MedianReporter.h"
#include "bend/CoordinateEntry.h"
#include "bend/PointsStore.h"
#include "bend/PointsText.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Cursor.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

namespace col = schema::col;

// Builds a header and then one line per point, with decimal commas to suit the German locale set
// in main. The remainders keep the numbers small while neighbouring lines still differ: i = 701
// gives "701;1,5;-101,25;0".
QString pointsText(int lines) {
    QString text = QStringLiteral("Nr;X;Y;Z\r\n");
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("%1;%2,5;-%3,25;0\r\n").arg(i).arg(i % 700).arg(i % 300);
    return text;
}

// The text is built before the loop, so only the parsing is timed. The size check expects one
// point per line after the header; a shorter result marks the run as failed instead of reporting a
// misleadingly quick time.
void BM_read_largest_table(benchmark::State& state) {
    const QString text = pointsText(bend::kMaxPointLines);
    for (auto _ : state) {
        const bend::PointsRead read = bend::readPointsText(text);
        if (read.points.size() != size_t(bend::kMaxPointLines)) state.SkipWithError("not read");
        benchmark::DoNotOptimize(read);
    }
}

// Here success is the failure case: if the reader accepts ten times the largest line count, the
// run is marked as an error.
void BM_refuse_tenfold_text(benchmark::State& state) {
    const QString text = pointsText(10 * bend::kMaxPointLines);
    for (auto _ : state) {
        const bend::PointsRead read = bend::readPointsText(text);
        if (read.ok()) state.SkipWithError("not refused");
        benchmark::DoNotOptimize(read);
    }
}

// A fresh working table in its own file for every run.
struct Table {
    // Members are destroyed in reverse order: the cursor goes first, then the database it points
    // to, and last the folder that holds the file. Keep this order when adding members.
    QTemporaryDir dir;
    db::Database database;
    std::unique_ptr<db::Cursor> view;
    Table() {
        if (!database.open(dir.filePath(QStringLiteral("bench.mdb")),
                           db::Database::OpenMode::CreateIfMissing) ||
            !store::createTables(database))
            std::exit(1);
        view = std::make_unique<db::Cursor>(&database);
        view->setTable(QString::fromLatin1(schema::kWorkingTable));
    }
};

// Turns the generated text into rows ready to store, with the running sums starting at zero. Both
// storing benchmarks call this before their loops, so they store the same rows and neither times
// the parsing.
std::vector<bend::EnteredPoint> typedPoints() {
    std::array<double, 3> running{0, 0, 0};
    return bend::enteredPoints(bend::readPointsText(pointsText(bend::kMaxPointLines)).points, false,
                               std::nullopt, running);
}

void BM_append_points(benchmark::State& state) {
    const std::vector<bend::EnteredPoint> rows = typedPoints();
    for (auto _ : state) {
        // Creating the file and its tables is kept out of the measured time; each iteration needs
        // an empty table, or later ones would add to rows already stored.
        state.PauseTiming();
        auto table = std::make_unique<Table>();
        state.ResumeTiming();
        db::Error error;
        if (!bend::appendPoints(table->database, QString::fromLatin1(schema::kWorkingTable),
                                table->view->columns(), rows, error))
            state.SkipWithError("not stored");
        // Timed on purpose, since the view has to be read again before it can show rows that were
        // stored past it.
        table->view->requery();
        state.PauseTiming();
        // Dropped by hand while the clock stands still; left to the end of the loop body, closing
        // the database and deleting the folder would be timed.
        table.reset();
        state.ResumeTiming();
    }
}

// The baseline: every point a new row of the view, its fields set and the row stored, all in
// one transaction.
void BM_rows_through_view(benchmark::State& state) {
    const std::vector<bend::EnteredPoint> rows = typedPoints();
    // The order here must match that of the values array below, as the two are paired by index
    // alone.
    const char* columns[9] = {col::Nr, col::X,  col::Y,  col::Z, col::XA,
                              col::YA, col::ZA, col::XX, col::XY};
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<Table>();
        state.ResumeTiming();
        db::Transaction transaction(&table->database);
        for (const bend::EnteredPoint& p : rows) {
            table->view->addNew();
            const double values[9] = {p.nr,     p.inc[0], p.inc[1],    p.inc[2],   p.abs[0],
                                      p.abs[1], p.abs[2], p.sketch.xx, p.sketch.xy};
            for (int c = 0; c < 9; ++c)
                table->view->setValue(QLatin1String(columns[c]), values[c]);
            table->view->update();
        }
        if (!transaction.commit()) state.SkipWithError("not stored");
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_read_largest_table)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_refuse_tenfold_text)->Unit(benchmark::kMillisecond)->Repetitions(5);
// The iteration count is fixed because the library otherwise chooses it from the measured time,
// which leaves out the paused making and deleting of a database in every pass.
BENCHMARK(BM_append_points)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(BM_rows_through_view)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL wants an application object
    num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.medians;
    const auto read = m.find("BM_read_largest_table");
    const auto refuse = m.find("BM_refuse_tenfold_text");
    // A benchmark filter on the command line can leave either result out, so the line is printed
    // only when both medians exist.
    if (read != m.end() && refuse != m.end())
        std::printf("%d points read in %.1f ms; a text of %d lines refused in %.1f ms "
                    "(%.2fx the largest table taken)\n",
                    bend::kMaxPointLines, read->second, 10 * bend::kMaxPointLines, refuse->second,
                    refuse->second / read->second);
    const auto append = m.find("BM_append_points");
    const auto view = m.find("BM_rows_through_view");
    // The factor is the view's time over the direct one: 50 ms against 400 ms prints as 8.0x
    // slower.
    if (append != m.end() && view != m.end())
        std::printf("%d points stored in %.0f ms; row by row through the view %.0f ms, %.1fx "
                    "slower\n",
                    bend::kMaxPointLines, append->second, view->second,
                    view->second / append->second);
    return 0;
}
