// DialogCycles: opens and closes the dialog many times in one host process and reports what the
// process holds after chosen cycles, so growth per cycle shows as growth in the figures.
//
//   DialogCycles.exe [Vandrel.dll] [--cycles N] [--every K] [--reload] [--gdi-kinds]
//
// Each cycle calls ShowSearch; a timer step finds the dialog and, once it has painted, presses
// 取消 with the mouse. With --reload each cycle also loads the library before and unloads it
// after, as a host that loads it per lookup does. Figures are taken after cycles 1, 5, 10, 50,
// 100, 200, 500, 1000 (those up to N, and N), or every K cycles with --every.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/VandrelLibrary.h"
#include "tools/dialogbench/BenchHost.h"
#include "tools/dialogbench/DialogProbe.h"
#include "tools/dialogbench/ResourceCounters.h"

namespace {

constexpr UINT kStepMs = 15;
constexpr UINT kCycleLimitMs = 20000;
const char kCancelCaption[] = u8"取消";

struct Options {
    std::string library;
    int cycles = 1000;
    int every = 0;
    bool reload = false;
    bool gdiKinds = false;
};

struct CancelStep {
    HWND host = nullptr;
    bool pressed = false;
};
CancelStep cancelStep;

void CALLBACK PressCancelOncePainted(HWND, UINT, UINT_PTR, DWORD) {
    if (cancelStep.pressed) return;
    HWND dialog = FindDialog(cancelStep.host);
    if (!DialogSettled(dialog)) return;  // not shown or not painted yet: the next tick looks again
    cancelStep.pressed = true;  // before pressing: the press ends the modal run from inside this tick
    PressButton(dialog, kCancelCaption);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int next = 1;
    options.library = LibraryPath(argc, argv, next);
    for (; next < argc; ++next) {
        std::string arg = argv[next];
        if (arg == "--cycles" && next + 1 < argc) options.cycles = std::atoi(argv[++next]);
        else if (arg == "--every" && next + 1 < argc) options.every = std::atoi(argv[++next]);
        else if (arg == "--reload") options.reload = true;
        else if (arg == "--gdi-kinds") options.gdiKinds = true;
        else return false;
    }
    return options.cycles > 0 && options.every >= 0;
}

bool IsCheckpoint(int cycle, const Options& options) {
    if (cycle == options.cycles) return true;
    if (options.every > 0) return cycle % options.every == 0;
    for (int c : {1, 5, 10, 50, 100, 200, 500, 1000})
        if (cycle == c) return true;
    return false;
}

void PrintHeader() {
    std::printf("%6s %6s %5s %4s %4s %4s %5s %4s %4s %5s | %6s %6s %6s | %7s | %9s %9s %9s %8s | %8s\n", "cycle", "gdi",
                "table", "dc", "rgn", "bmp", "font", "brsh", "pen", "other", "wnd", "enum", "cbt", "kernel", "ws_kb",
                "priv_kb", "heap_kb", "blocks", "ms/cyc");
}

void PrintRow(int cycle, const ResourceSnapshot& s, double msPerCycle) {
    const GdiCount& g = s.gdi;
    std::printf("%6d %6d %5d %4d %4d %4d %5d %4d %4d %5d | %6d %6d %6d | %7d | %9zu %9zu %9zu %8zu | %8.1f\n", cycle,
                g.total, s.gdiTable, g.dc, g.region, g.bitmap, g.font, g.brush, g.pen, g.other + g.palette,
                s.windowsHooked, s.windowsEnumerated, s.windowsDestroyHook, s.kernelHandles, s.memory.workingSet / 1024,
                s.memory.privateBytes / 1024, s.memory.heapBytes / 1024, s.memory.heapBlocks, msPerCycle);
    std::fflush(stdout);
}

void PrintGrowth(const char* what, double from, double to, int cycles) {
    std::printf("  %-22s %+10.1f over %d cycles = %+9.3f per cycle\n", what, to - from, cycles, (to - from) / cycles);
}

// Growth from the first checkpoint after warm-up (cycle 10, or the first there is) to the last.
void PrintVerdict(const std::vector<std::pair<int, ResourceSnapshot>>& rows) {
    if (rows.size() < 3) return;
    size_t from = 1;
    while (from + 1 < rows.size() && rows[from].first < 10) ++from;
    const auto& [c0, a] = rows[from];
    const auto& [c1, b] = rows.back();
    int n = c1 - c0;
    if (n <= 0) return;
    std::printf("\ngrowth from cycle %d to cycle %d:\n", c0, c1);
    PrintGrowth("GDI objects", a.gdi.total, b.gdi.total, n);
    PrintGrowth("  bitmaps", a.gdi.bitmap, b.gdi.bitmap, n);
    PrintGrowth("  fonts", a.gdi.font, b.gdi.font, n);
    PrintGrowth("  DCs", a.gdi.dc, b.gdi.dc, n);
    PrintGrowth("  brushes + pens", a.gdi.brush + a.gdi.pen, b.gdi.brush + b.gdi.pen, n);
    PrintGrowth("  regions", a.gdi.region, b.gdi.region, n);
    PrintGrowth("windows (CBT hook)", a.windowsHooked, b.windowsHooked, n);
    PrintGrowth("windows (enumerated)", a.windowsEnumerated, b.windowsEnumerated, n);
    PrintGrowth("kernel handles", a.kernelHandles, b.kernelHandles, n);
    PrintGrowth("working set KB", a.memory.workingSet / 1024.0, b.memory.workingSet / 1024.0, n);
    PrintGrowth("private KB", a.memory.privateBytes / 1024.0, b.memory.privateBytes / 1024.0, n);
    PrintGrowth("heap KB in use", a.memory.heapBytes / 1024.0, b.memory.heapBytes / 1024.0, n);
    PrintGrowth("heap blocks in use", static_cast<double>(a.memory.heapBlocks),
                static_cast<double>(b.memory.heapBlocks), n);
}

// How the GDI table's live entries and the probe see each other, kind by kind.
void PrintGdiKinds() {
    std::printf("\nGDI table entries by type byte, and what GetObjectType says of each:\n");
    for (auto [kind, n] : GdiTableKinds())
        std::printf("  table type %2d  GetObjectType %2d  %5d entries\n", kind / 100, kind % 100, n);
}

// One open/close; false (with the reason printed) when the cycle did not end as a Cancel.
bool RunCycle(VandrelLibrary& library, HWND host, int cycle) {
    cancelStep = CancelStep{host};
    VandrelLibrary::Outcome outcome;
    {
        CycleWatchdog watchdog(kCycleLimitMs);
        StepTimer step(kStepMs, PressCancelOncePainted);
        outcome = library.ShowSearch();
        if (CycleWatchdog::Fired()) {
            std::printf("cycle %d: the dialog was not painted within %u ms (pressed=%d)\n", cycle, kCycleLimitMs,
                        cancelStep.pressed);
            return false;
        }
    }
    DrainMessages();
    if (outcome.raised) {
        std::printf("cycle %d: ShowSearch raised: %s\n", cycle, outcome.failure.c_str());
        return false;
    }
    if (outcome.result != 0 || !cancelStep.pressed) {
        std::printf("cycle %d: ShowSearch returned %d without our Cancel (pressed=%d)\n", cycle,
                    static_cast<int>(outcome.result), cancelStep.pressed);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: DialogCycles [Vandrel.dll] [--cycles N] [--every K] [--reload] [--gdi-kinds]\n");
        return 64;
    }
    WindowCounter windows;  // first, so every window of the run is seen being created
    ComApartment com;
    if (!com.Ok()) return 3;
    BenchHostWindow host;
    // Loaded for the whole run, or (with --reload) for each cycle alone.
    std::optional<VandrelLibrary> library;
    auto load = [&] {
        library.emplace(options.library.c_str());
        if (library->Loaded()) return true;
        std::fprintf(stderr, "cannot load %s (error %lu)\n", options.library.c_str(), ::GetLastError());
        return false;
    };
    if (!options.reload && !load()) return 3;
    std::printf("DialogCycles: %d cycles of %sShowSearch + Cancel%s, %s\n", options.cycles,
                options.reload ? "LoadLibrary + " : "", options.reload ? " + FreeLibrary" : "", options.library.c_str());
    PrintHeader();
    std::vector<std::pair<int, ResourceSnapshot>> rows;
    rows.emplace_back(0, TakeSnapshot(windows));
    PrintRow(0, rows.back().second, 0);
    double since = NowMs();
    int sinceCycle = 0;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        if (options.reload && !load()) return 3;
        if (!RunCycle(*library, host.Handle(), cycle)) return 1;
        if (options.reload) library.reset();
        if (!IsCheckpoint(cycle, options)) continue;
        double msPerCycle = (NowMs() - since) / (cycle - sinceCycle);
        rows.emplace_back(cycle, TakeSnapshot(windows));
        PrintRow(cycle, rows.back().second, msPerCycle);
        since = NowMs();
        sinceCycle = cycle;
    }
    PrintVerdict(rows);
    if (options.gdiKinds) PrintGdiKinds();
    return 0;
}
