// ShowTime: how long the dialog takes from calling ShowSearch to being on screen and painted,
// and how much of that the reference server spends on the dialog's start-up queries.
//
//   ShowTime.exe [Vandrel.dll] [--runs N] [--log requests.log] [--each]
//
// The first run of the process is reported apart (it loads the server, opens the database and
// reads the skin for the first time); then N more runs (default 30) give median, min and max.
// The server's share is the sum of the milliseconds its request log gives for the lines it
// wrote while the dialog was starting.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/VandrelLibrary.h"
#include "tools/dialogbench/BenchHost.h"
#include "tools/dialogbench/DialogProbe.h"
#include "tools/dialogbench/RequestLogTail.h"

namespace {

constexpr UINT kStepMs = 10;
constexpr UINT kRunLimitMs = 20000;
constexpr double kTargetMs = 150;
const char kCancelCaption[] = u8"取消";

struct Options {
    std::string library;
    std::string log;
    int runs = 30;
    bool each = false;
};

struct Run {
    double created = 0;  // first top-level window of the dialog, from the call
    double shown = 0;    // dialog shown, from the call
    double painted = 0;  // dialog and its visible children painted, from the call
    int requests = 0;    // request log lines written before the dialog was painted
    double serverMs = 0;
    double Own() const { return painted - serverMs; }
};

// What the timer step needs while the modal run goes on.
struct RunState {
    PaintWatch* watch = nullptr;
    RequestLogTail* log = nullptr;
    RequestLogTail::Added added;
    bool pressed = false;
};
RunState runState;

// Once the dialog has painted: read the log's new lines (what the start-up asked the server),
// then end the run with 取消.
void CALLBACK CancelOncePainted(HWND, UINT, UINT_PTR, DWORD) {
    if (runState.pressed || !runState.watch->Painted()) return;
    runState.pressed = true;
    runState.added = runState.log->SinceMark();
    PressButton(runState.watch->Dialog(), kCancelCaption);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int next = 1;
    options.library = LibraryPath(argc, argv, next);
    options.log = BesideThisProgram("requests.log");
    for (; next < argc; ++next) {
        std::string arg = argv[next];
        if (arg == "--runs" && next + 1 < argc) options.runs = std::atoi(argv[++next]);
        else if (arg == "--log" && next + 1 < argc) options.log = argv[++next];
        else if (arg == "--each") options.each = true;
        else return false;
    }
    return options.runs > 0;
}

bool MeasureOnce(VandrelLibrary& library, PaintWatch& watch, RequestLogTail& log, Run& run) {
    runState = RunState{};
    runState.watch = &watch;
    runState.log = &log;
    log.Mark();
    watch.Arm();
    VandrelLibrary::Outcome outcome;
    double start = 0;
    {
        CycleWatchdog watchdog(kRunLimitMs);
        StepTimer step(kStepMs, CancelOncePainted);
        start = NowMs();
        outcome = library.ShowSearch();
        if (CycleWatchdog::Fired()) {
            std::printf("the dialog was not painted within %u ms\n", kRunLimitMs);
            return false;
        }
    }
    DrainMessages();
    if (outcome.raised) {
        std::printf("ShowSearch raised: %s\n", outcome.failure.c_str());
        return false;
    }
    if (!runState.pressed) {
        std::printf("ShowSearch returned %d before the dialog was painted\n", static_cast<int>(outcome.result));
        return false;
    }
    run.created = watch.CreatedAt() - start;
    run.shown = watch.ShownAt() - start;
    run.painted = watch.PaintedAt() - start;
    run.requests = runState.added.requests;
    run.serverMs = runState.added.serverMs;
    return true;
}

void PrintRun(const char* label, const Run& r) {
    std::printf("%-8s painted %8.1f ms  (window %6.1f, shown %6.1f)  server %7.1f ms in %d requests  own %8.1f ms\n",
                label, r.painted, r.created, r.shown, r.serverMs, r.requests, r.Own());
}

struct Spread {
    double median, min, max;
};

template <typename Get>
Spread SpreadOf(const std::vector<Run>& runs, Get get) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(get(r));
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

template <typename Get>
void PrintSpread(const char* what, const std::vector<Run>& runs, Get get) {
    Spread s = SpreadOf(runs, get);
    std::printf("  %-34s median %8.1f  min %8.1f  max %8.1f ms\n", what, s.median, s.min, s.max);
}

void PrintSummary(const Run& first, const std::vector<Run>& runs) {
    std::printf("\nfirst run of the process:\n");
    PrintRun("run 1", first);
    std::printf("\nruns 2..%zu (%zu runs):\n", runs.size() + 1, runs.size());
    PrintSpread("ShowSearch -> first window", runs, [](const Run& r) { return r.created; });
    PrintSpread("ShowSearch -> shown", runs, [](const Run& r) { return r.shown; });
    PrintSpread("ShowSearch -> painted", runs, [](const Run& r) { return r.painted; });
    PrintSpread("server time (request log)", runs, [](const Run& r) { return r.serverMs; });
    PrintSpread("painted minus server time", runs, [](const Run& r) { return r.Own(); });
    Spread own = SpreadOf(runs, [](const Run& r) { return r.Own(); });
    std::printf("\ntarget: painted within %.0f ms of ShowSearch, server time not counted: median %.1f ms, max %.1f ms "
                "(%s; first run %.1f ms)\n",
                kTargetMs, own.median, own.max, own.max <= kTargetMs ? "met in every run" :
                own.median <= kTargetMs ? "met at the median, not in every run" : "not met", first.Own());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: ShowTime [Vandrel.dll] [--runs N] [--log requests.log] [--each]\n");
        return 64;
    }
    ComApartment com;
    if (!com.Ok()) return 3;
    BenchHostWindow host;
    PaintWatch watch(host.Handle());
    RequestLogTail log(options.log);
    VandrelLibrary library(options.library.c_str());
    if (!library.Loaded()) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", options.library.c_str(), ::GetLastError());
        return 3;
    }
    std::printf("ShowTime: 1 + %d runs of ShowSearch until painted, %s; server log %s%s\n", options.runs,
                options.library.c_str(), options.log.c_str(), log.Exists() ? "" : " (not there yet)");
    Run first;
    if (!MeasureOnce(library, watch, log, first)) return 1;
    if (options.each) PrintRun("run 1", first);
    std::vector<Run> runs;
    for (int i = 0; i < options.runs; ++i) {
        Run run;
        if (!MeasureOnce(library, watch, log, run)) return 1;
        runs.push_back(run);
        if (options.each) PrintRun(("run " + std::to_string(i + 2)).c_str(), run);
    }
    if (!log.Exists()) std::printf("no request log at %s: server time counted as 0\n", options.log.c_str());
    PrintSummary(first, runs);
    return 0;
}
