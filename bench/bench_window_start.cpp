// The time from starting the program to its first window on the screen, beside a bare Qt Widgets
// program that shows one empty window. Needs an X server (scripts/bench_xcb.sh runs it under
// Xvfb). Usage: bench_window_start [program]; without one, the program of this build.
#include "bench/MedianReporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

std::string g_program = TORVELIN_EXE;

// The X connection that watches the root window for windows being shown.
struct Watch {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

Watch& watch() {
    static Watch w = [] {
        Watch made;
        made.connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(made.connection)) {
            made.connection = nullptr;
            return made;
        }
        made.root = xcb_setup_roots_iterator(xcb_get_setup(made.connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(made.connection, made.root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(made.connection);
        return made;
    }();
    return w;
}

// Starts `argv` with its own data folders and waits until it maps its first top-level window
// that is not a pop-up; then ends it. False when it ended before showing one.
bool startUntilWindow(const std::vector<std::string>& args, const QString& home) {
    Watch& w = watch();
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        envText.push_back(entry);
    }
    envText.push_back("HOME=" + home.toStdString());
    envText.push_back("XDG_RUNTIME_DIR=" + home.toStdString()); // made for this user only
    envText.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> env;
    for (std::string& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return false;
    bool shown = false;
    while (!shown) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
            xcb_wait_for_event(w.connection), &std::free);
        if (!event) break;
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (map->event == w.root && !map->override_redirect) shown = true;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return shown;
}

void runUntilWindow(benchmark::State& state, const std::vector<std::string>& args) {
    if (!watch().connection) {
        state.SkipWithError("no X server (DISPLAY)");
        return;
    }
    // One user's folders for every run: the first start makes the database, the measured
    // ones find it, as a workshop's every start after the first.
    QTemporaryDir home;
    startUntilWindow(args, home.path());
    for (auto _ : state) {
        if (!startUntilWindow(args, home.path())) {
            state.SkipWithError("the program showed no window");
            return;
        }
    }
}

void BM_program_until_first_window(benchmark::State& state) {
    runUntilWindow(state, {g_program});
}
BENCHMARK(BM_program_until_first_window)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// The baseline: a Qt Widgets program with nothing of ours, one empty window.
void BM_bare_window(benchmark::State& state) {
    runUntilWindow(state, {BARE_WINDOW_EXE});
}
BENCHMARK(BM_bare_window)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("bench_window_start skipped: it needs an X server (DISPLAY set); "
                    "scripts/bench_xcb.sh runs it under Xvfb\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) g_program = argv[1];
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& m = reporter.medians;
    const auto program = m.find("BM_program_until_first_window");
    const auto bare = m.find("BM_bare_window");
    if (program != m.end() && bare != m.end() && bare->second > 0)
        std::printf("%s until its first window: %.1f ms, %.2fx a bare Qt Widgets program's "
                    "empty window (%.1f ms)\n",
                    g_program.c_str(), program->second, program->second / bare->second,
                    bare->second);
    return 0;
}
