// A 10-bend tube through "torvelin berechnen": one program run per tube, start to exit, beside
// the same command inside this process, the computation alone, and a bare Qt program that only
// opens the database file.
#include "app/CommandLine.h"
#include "bench/MedianReporter.h"
#include "bend/JobDocument.h"
#include "bend/Store.h"
#include "platform/Database.h"
#include "platform/NumberText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Eleven points with a bend at each of the ten inner ones, turning about all three axes.
const double kPoints[11][3] = {
    {120, 0, 0},  {0, 90, 0},    {0, 0, 150},   {-80, 0, 0}, {0, -60, 40}, {0, 0, 110},
    {140, 20, 0}, {0, 100, -30}, {-60, 0, -90}, {0, 70, 0},  {200, 0, 0},
};

QString pointsFile() {
    const QString path = folder().filePath(QStringLiteral("rohr.csv"));
    if (QFile::exists(path)) return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::exit(1);
    file.write("X;Y;Z\n");
    for (const auto& p : kPoints)
        file.write(QStringLiteral("%1;%2;%3\n").arg(p[0]).arg(p[1]).arg(p[2]).toUtf8());
    return path;
}

QStringList arguments() {
    return {QStringLiteral("berechnen"),
            pointsFile(),
            QStringLiteral("--radius"),
            QStringLiteral("40"),
            QStringLiteral("--durchmesser"),
            QStringLiteral("20"),
            QStringLiteral("--streckung"),
            QStringLiteral("1,5"),
            QStringLiteral("-o"),
            folder().filePath(QStringLiteral("tabelle.csv"))};
}

// A program database file, made once, for the bare program to open.
QString databaseFile() {
    static const QString path = [] {
        db::Database database;
        if (!store::openProgramDatabase(database, folder().path())) std::exit(1);
        return database.path();
    }();
    return path;
}

// A program as a script starts it, without a display, until it has ended.
void runProgram(benchmark::State& state, const QStringList& args,
                const QString& program = QStringLiteral(TORVELIN_EXE)) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not end well");
            return;
        }
    }
}

void BM_program_run_per_tube(benchmark::State& state) {
    runProgram(state, arguments());
}
BENCHMARK(BM_program_run_per_tube)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The same run with the table on standard output: no file to bring onto the disk, which the
// run above waits for (a table is written whole or not at all) and the bare program never does.
void BM_program_run_per_tube_to_standard_output(benchmark::State& state) {
    QStringList args = arguments();
    args.resize(args.size() - 2); // without -o
    runProgram(state, args);
}
BENCHMARK(BM_program_run_per_tube_to_standard_output)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// Start and end alone: loading the program and its libraries, one line of output.
void BM_program_start_alone(benchmark::State& state) {
    runProgram(state, {QStringLiteral("--version")});
}
BENCHMARK(BM_program_start_alone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The baseline: a Qt program with nothing of ours that opens the same kind of database file
// and reads from it.
void BM_bare_program_opening_the_file(benchmark::State& state) {
    runProgram(state, {databaseFile()}, QStringLiteral(BARE_EXE));
}
BENCHMARK(BM_bare_program_opening_the_file)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// A thousand such tubes in one folder, through one program run into another folder.
constexpr int kBatch = 1000;
QString batchFolder() {
    const QString path = folder().filePath(QStringLiteral("rohre"));
    if (QDir(path).exists()) return path;
    QDir().mkpath(path);
    const QString one = pointsFile();
    for (int i = 0; i < kBatch; ++i)
        if (!QFile::copy(one, QDir(path).filePath(
                                  QStringLiteral("rohr%1.csv").arg(i, 4, 10, QLatin1Char('0')))))
            std::exit(1);
    return path;
}

void BM_thousand_tubes_in_one_run(benchmark::State& state) {
    runProgram(state, {QStringLiteral("berechnen"), batchFolder(), QStringLiteral("--radius"),
                       QStringLiteral("40"), QStringLiteral("--durchmesser"), QStringLiteral("20"),
                       QStringLiteral("--streckung"), QStringLiteral("1,5"), QStringLiteral("-o"),
                       folder().filePath(QStringLiteral("tabellen"))});
}
BENCHMARK(BM_thousand_tubes_in_one_run)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same bare program with Qt Gui among its libraries: what every command's start would cost
// if the program linked it (the windows and the worksheet are modules of their own for that).
void BM_bare_program_with_qt_gui(benchmark::State& state) {
    runProgram(state, {databaseFile()}, QStringLiteral(BARE_GUI_EXE));
}
BENCHMARK(BM_bare_program_with_qt_gui)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// The same command without the process: files, the database of its own, the CSV.
void BM_command_in_process(benchmark::State& state) {
    const QStringList args = arguments();
    for (auto _ : state) {
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        if (app::runCommandLine(args, folder().path(), out, err) != app::kDone) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}
BENCHMARK(BM_command_in_process)->Unit(benchmark::kMillisecond)->UseRealTime();

// "&berechnen" alone on the tube's rows, already stored.
void BM_computation_alone(benchmark::State& state) {
    QTemporaryDir dir;
    db::Database database;
    if (!store::openProgramDatabase(database, dir.path())) {
        state.SkipWithError("no database");
        return;
    }
    {
        bend::JobDocument job(&database);
        job.start();
        job.setTubeData(QStringLiteral("40"), QStringLiteral("20"), QStringLiteral("1,5"));
        int nr = 1;
        for (const auto& p : kPoints)
            database.exec(
                QStringLiteral("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)"),
                {nr++, p[0], p[1], p[2]});
        job.workingView()->requery();
        for (auto _ : state)
            job.compute_bending_table();
    }
}
BENCHMARK(BM_computation_alone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt SQL wants an application object
    num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.medians;
    const auto run = m.find("BM_program_run_per_tube");
    const auto start = m.find("BM_program_start_alone");
    const auto command = m.find("BM_command_in_process");
    const auto compute = m.find("BM_computation_alone");
    const auto bare = m.find("BM_bare_program_opening_the_file");
    const auto batch = m.find("BM_thousand_tubes_in_one_run");
    const auto bareGui = m.find("BM_bare_program_with_qt_gui");
    if (run != m.end() && start != m.end() && command != m.end() && compute != m.end())
        std::printf("10-bend tube through \"berechnen\": %.1f ms per program run, start to exit "
                    "(goal: under 200 ms); of that the start alone %.1f ms, the command inside a "
                    "running program %.1f ms, the computation alone %.2f ms\n",
                    run->second, start->second, command->second, compute->second);
    if (run != m.end() && start != m.end() && bare != m.end() && bare->second > 0) {
        const double startRatio = start->second / bare->second;
        const double runRatio = run->second / bare->second;
        std::printf("against a bare Qt program opening the database file (%.1f ms): start %.2fx "
                    "(goal: at most 1.5x, %s), one 10-bend CSV through \"berechnen\" %.2fx "
                    "(goal: at most 2x, %s)\n",
                    bare->second, startRatio, startRatio <= 1.5 ? "met" : "NOT met", runRatio,
                    runRatio <= 2.0 ? "met" : "NOT met");
        if (const auto piped = m.find("BM_program_run_per_tube_to_standard_output");
            piped != m.end())
            std::printf("the same run with the table on standard output instead of a file "
                        "synced to the disk: %.1f ms, %.2fx the bare program\n",
                        piped->second, piped->second / bare->second);
        if (bareGui != m.end())
            std::printf("the bare program with Qt Gui among its libraries: %.1f ms, %.2fx the "
                        "bare program\n",
                        bareGui->second, bareGui->second / bare->second);
    }
    // A thousand program runs take a thousand times one run (the median of 20 above).
    if (run != m.end() && batch != m.end() && batch->second > 0) {
        const double ratio = kBatch * run->second / batch->second;
        std::printf("%d 10-bend tubes: %.0f ms in one run, %.0f ms as %d runs (20 runs "
                    "measured): %.1fx faster (goal: at least 20x, %s)\n",
                    kBatch, batch->second, kBatch * run->second, kBatch, ratio,
                    ratio >= 20 ? "met" : "NOT met");
    }
    return 0;
}
