// "Druck" of a long job: reading and laying out the worksheet, and writing it as PDF, for a
// 1,000-row table against a 44-row one in the same run.
#include "bench/MedianReporter.h"
#include "bend/Schema.h"
#include "bend/Store.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "platform/report/Painter.h"
#include "workshop/Worksheet.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

// Lives until the program ends, so the databases and the PDF stay available to every repetition
// and are then removed together.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// One database file per row count, filled once with computed-looking values.
QString databaseWith(int rows) {
    const QString sub = QStringLiteral("rows%1").arg(rows);
    const QString path = folder().filePath(sub + QLatin1Char('/') + schema::kDatabaseFile);
    // The library calls a benchmark function several times; from the second call on, the file is
    // there and the filling is skipped.
    if (QFile::exists(path)) return path;
    QDir(folder().path()).mkpath(sub);
    db::Database database;
    // Takes the folder, while the path above is put together from the same folder and
    // schema::kDatabaseFile. The two must agree, or the exists check would never find the file.
    if (!store::openProgramDatabase(database, folder().filePath(sub))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        std::exit(1);
    }
    // Seeded with the row count, so a table of a given size holds the same values in every run.
    std::mt19937 rng(rows);
    std::uniform_real_distribution<double> value(-500.0, 500.0);
    db::Transaction fill(&database);
    // Inserted from the highest Nr down to 1, so the order of insertion is the reverse of the
    // numbering.
    for (int nr = rows; nr >= 1; --nr) {
        QVariantList values{nr};
        for (int i = 0; i < 11; ++i)
            values << num::roundHalfEven(value(rng), 2);
        database.exec(QStringLiteral("INSERT INTO Koordinaten (Nr, m, mzb, bw, vw, vwa, X, Y, Z, "
                                     "XA, YA, ZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
    }
    if (!fill.commit()) std::fprintf(stderr, "cannot fill %s\n", qPrintable(path));
    return path;
}

// The decimal comma in "1,5" fits the German locale that main sets before the benchmarks run. The
// last text holds a line break, so it takes two lines.
const workshop::WorksheetJob kJob{QString::fromLatin1(schema::kDefaultJob), QStringLiteral("50"),
                                  QStringLiteral("20"), QStringLiteral("1,5"),
                                  QStringLiteral("Serie 7\nentgraten")};

void BM_layout(benchmark::State& state) {
    // range(0) is the value given by Arg, 44 or 1000. The database is made here, ahead of the
    // timed loop.
    const QString file = databaseWith(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const auto layout = workshop::prepareWorksheet(file, kJob);
        // A failed layout shows up as -1 in the pages counter.
        pages = layout ? layout->pageCount : -1;
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}

void BM_layout_and_pdf(benchmark::State& state) {
    const QString file = databaseWith(static_cast<int>(state.range(0)));
    // Every pass writes to this same path, for both row counts, so the size read after the loop is
    // that of the last PDF written.
    const QString pdf = folder().filePath(QStringLiteral("blatt.pdf"));
    QString why;
    for (auto _ : state) {
        const auto layout = workshop::prepareWorksheet(file, kJob);
        if (!layout || !report::writePdf(*layout, pdf, {}, why))
            state.SkipWithError("no worksheet");
    }
    state.counters["kB"] = static_cast<double>(QFileInfo(pdf).size()) / 1024.0;
}

// Each Arg is appended to the name, giving "BM_layout/44" and "BM_layout/1000", the form in which
// main looks them up.
BENCHMARK(BM_layout)->Arg(44)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_layout_and_pdf)->Arg(44)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object, which picks its platform when constructed. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for measuring and painting
    num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto small = reporter.medians.find("BM_layout_and_pdf/44");
    const auto large = reporter.medians.find("BM_layout_and_pdf/1000");
    const auto layout = reporter.medians.find("BM_layout/1000");
    // The cost per row shows how the work grows: 500 ms for 1,000 rows is 0.50 ms each, 66 ms for
    // 44 rows is 1.50 ms each, the smaller job spreading its fixed cost over fewer rows.
    if (small != reporter.medians.end() && large != reporter.medians.end() &&
        layout != reporter.medians.end())
        std::printf("1000 rows: layout %.1f ms, layout and PDF %.1f ms (goal under 1000 ms: %s); "
                    "44 rows: %.1f ms; per row %.2f ms against %.2f ms\n",
                    layout->second, large->second, large->second < 1000 ? "met" : "MISSED",
                    small->second, large->second / 1000, small->second / 44);
    return 0;
}
