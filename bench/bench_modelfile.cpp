// Model files of 4-, 11- and 44-row tubes: building the text, reading it back, the save command;
// and a file whose point count of 250 million digits is refused.
#include "bench/MedianReporter.h"
#include "bench/SyntheticTube.h"
#include "engine/Engine.h"
#include "engine/ModelFile.h"
#include "engine/ui/Form1.h"
#include "engine/ui/ModelFileCommands.h"
#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace engine;

const int kRowCounts[] = {4, 11, 44};

// The save command's file dialog, answered at once with one name; nothing else is shown.
class SaveAs : public widgets::Dialogs {
  public:
    QString path;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&,
                         widgets::Overwrite, widgets::FileDialogLook) override {
        return path;
    }
    void tell(QWidget*, const QString&, const QString&, widgets::MessageIcon) override {}
    bool ask(QWidget*, const QString&, const QString&, widgets::QuestionButtons,
             widgets::DefaultAnswer) override {
        return false;
    }
    int choose(QWidget*, const QString&, const QString&, const QStringList&) override { return -1; }
};

struct Tube {
    EngineState scene;
    QByteArray text;
    qint64 records = 0;
};

const Tube& tube(int rows) {
    static std::map<int, Tube> tubes;
    Tube& t = tubes[rows];
    if (t.records == 0) {
        bench::buildTube(t.scene, rows);
        t.text = *buildModelText(snapshotModel(t.scene)) + "\r\n";
        t.records = qint64(t.scene.scene.num_points) + t.scene.scene.num_lines;
    }
    return t;
}

void perRecord(benchmark::State& st, qint64 records) {
    st.counters["records"] = double(records);
}

void BM_build_text(benchmark::State& st) {
    const Tube& t = tube(int(st.range(0)));
    for (auto _ : st) {
        auto text = buildModelText(snapshotModel(t.scene), [](qint64, qint64) { return true; });
        benchmark::DoNotOptimize(text->constData());
    }
    perRecord(st, t.records);
}

void BM_read_text(benchmark::State& st) {
    const Tube& t = tube(int(st.range(0)));
    EngineState s;
    LoadOptions options; // as the view reads: pending input goes through while it reads
    options.letInputThrough = [] { QCoreApplication::processEvents(); };
    for (auto _ : st) {
        load_model_text(s, t.text, options);
        benchmark::DoNotOptimize(s.scene.object_points.data());
    }
    if (s.scene.num_points != t.scene.scene.num_points ||
        s.scene.num_lines != t.scene.scene.num_lines)
        st.SkipWithError("the text did not read back to the scene");
    perRecord(st, t.records);
}

// "&Speichern" as the user runs it on the 44-row tube: view to rest and a frame, the progress
// window while the text is built, the file written; the file dialog answered at once.
void BM_save_command(benchmark::State& st) {
    static Form1* form = nullptr;
    static EngineState state;
    static SaveAs dialogs;
    if (!form) {
        form = new Form1(state, dialogs);
        form->show();
    }
    bench::buildTube(state);
    QTemporaryDir dir;
    ModelFileCommands& commands = *form->fileCommands();
    const QString path = dir.filePath("tube.3df");
    dialogs.path = path;
    for (auto _ : st)
        commands.save();
    if (QFileInfo(path).size() != tube(bench::kRows).text.size())
        st.SkipWithError("the saved file is not the tube's text");
    perRecord(st, tube(bench::kRows).records);
}

// Peak memory of the process in kB since the last reset; the reset makes it the current size.
long long peakKb(bool reset) {
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5"); // resets VmHWM to VmRSS
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

long long currentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A valid header, then a point count of 250 million digits and one point: the count is more
// than any file can back and must be refused without being built. The file is made once in a
// temporary folder and read as "&Öffnen" reads it; the load runs as the view runs it.
void BM_refuse_long_count(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath("count.3df");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return st.SkipWithError("no temporary file");
        file.write("3DFILEMODEL<S>0</S>NUM_POINTS = ");
        const QByteArray digits(10'000'000, '9');
        for (int i = 0; i < 25; ++i)
            file.write(digits);
        file.write(" NUM_LINES = 0 <P> 1, 2, 3, 1</P>\r\n");
    }
    const std::optional<QByteArray> text = read_file_text(path);
    if (!text) return st.SkipWithError("the file was not read");
    EngineState s;
    double longestQuietMs = 0, peakMb = 0;
    for (auto _ : st) {
        const long long before = currentKb();
        peakKb(true);
        QElapsedTimer quiet;
        quiet.start();
        LoadOptions options;
        options.letInputThrough = [&] {
            QCoreApplication::processEvents();
            longestQuietMs = std::max(longestQuietMs, double(quiet.nsecsElapsed()) / 1e6);
            quiet.restart();
        };
        load_model_text(s, *text, options);
        longestQuietMs = std::max(longestQuietMs, double(quiet.nsecsElapsed()) / 1e6);
        peakMb = std::max(peakMb, double(peakKb(false) - before) / 1024.0);
    }
    if (s.scene.num_points != 1) st.SkipWithError("the point after the count was not read");
    st.counters["file_MB"] = double(text->size()) / (1024.0 * 1024.0);
    st.counters["peak_MB"] = peakMb;          // above the text already read
    st.counters["quiet_ms"] = longestQuietMs; // longest stretch without input let through
}

constexpr int kRepetitions = 9;
BENCHMARK(BM_build_text)
    ->ArgsProduct({{4, 11, 44}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_read_text)
    ->ArgsProduct({{4, 11, 44}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions);
BENCHMARK(BM_save_command)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_refuse_long_count)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const Tube& big = tube(bench::kRows);
    std::printf("44-row tube: %d points, %d lines, model text %lld bytes\n",
                big.scene.scene.num_points, big.scene.scene.num_lines,
                static_cast<long long>(big.text.size()));
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Wall-clock and CPU medians in ms; the machine is shared, so both are printed.
    const auto median = [&](const std::map<std::string, double>& of, const std::string& name) {
        const auto it = of.find(name);
        return it == of.end() ? -1.0 : it->second;
    };
    for (const char* what : {"BM_build_text", "BM_read_text"}) {
        for (const auto* of : {&reporter.medians, &reporter.cpuMedians}) {
            std::printf("%s per record (%s):", what, of == &reporter.medians ? "wall" : "cpu");
            for (int rows : kRowCounts) {
                const double ms = median(*of, std::string(what) + "/" + std::to_string(rows));
                std::printf("  %d rows %.3f us", rows, ms * 1000.0 / double(tube(rows).records));
            }
            const double r4 = median(*of, std::string(what) + "/4") / double(tube(4).records);
            const double r44 = median(*of, std::string(what) + "/44") / double(tube(44).records);
            std::printf("  (44 rows / 4 rows = %.2f)\n", r44 / r4);
        }
    }
    for (const auto* of : {&reporter.medians, &reporter.cpuMedians}) {
        const double build = median(*of, "BM_build_text/44"), read = median(*of, "BM_read_text/44"),
                     save = median(*of, "BM_save_command");
        std::printf("44 rows (%s): text %.2f ms, read %.2f ms (goal < 60 each); save command "
                    "%.2f ms (goal < 120; %.2f x the text alone)\n",
                    of == &reporter.medians ? "wall" : "cpu", build, read, save, save / build);
    }
    for (const auto* of : {&reporter.medians, &reporter.cpuMedians}) {
        const double refuse = median(*of, "BM_refuse_long_count"),
                     read = median(*of, "BM_read_text/44");
        std::printf("250-million-digit count (%s): refused in %.2f ms (%.2f x reading the 44-row "
                    "tube)\n",
                    of == &reporter.medians ? "wall" : "cpu", refuse, refuse / read);
    }
    return 0;
}
