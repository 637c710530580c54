// soakreader DB [--seconds N] [--threads T] [--ready FILE] [--start-on FILE] [--log FILE]: dialogs
// sending their requests to the reference server (the OmbrixServer.dll beside this program,
// copied and registered for this process, pointed at DB) for N seconds (default 60), on T
// threads at once (default 2), each a single-threaded apartment that opens one dialog after
// another, each dialog a new server object. Every answer is checked against what DB held when
// the program started (read with SQLite alone before anything else). Prints the requests, the
// failures by message, the inexact results and the timings per request kind and dialog action.
//
// Beside a writer (run-soakbench.sh): --ready FILE is made once the answers are read, and with
// --start-on FILE the dialogs begin only once FILE exists (the writer makes it as it begins).
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tools/dialogbench/BenchClock.h"
#include "tools/dialogbench/ServerCopy.h"
#include "tools/soakbench/ApartmentServer.h"
#include "tools/soakbench/CatalogueBaseline.h"
#include "tools/soakbench/DialogRun.h"
#include "tools/soakbench/DialogScript.h"
#include "tools/soakbench/SoakTally.h"

namespace {

struct Options {
    std::wstring database;
    double seconds = 60;
    int threads = 2;
    std::wstring ready, startOn, log;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) o.seconds = std::max(1.0, std::atof(argv[++i]));
        else if (arg == "--threads" && hasValue) o.threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--ready" && hasValue) o.ready = WideFromAnsi(argv[++i]);
        else if (arg == "--start-on" && hasValue) o.startOn = WideFromAnsi(argv[++i]);
        else if (arg == "--log" && hasValue) o.log = WideFromAnsi(argv[++i]);
        else if (o.database.empty() && arg.rfind("--", 0) != 0) o.database = WideFromAnsi(arg);
        else throw Exception("unknown argument: " + arg);
    }
    if (o.database.empty()) throw Exception("no database given");
    return o;
}

void MakeFile(const std::wstring& path) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw Exception("cannot make " + Utf8FromWide(path));
    ::CloseHandle(f);
}

void WaitForFile(const std::wstring& path) {
    const double giveUp = NowMs() + 120000;
    while (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (NowMs() > giveUp) throw Exception("waited 120 s for " + Utf8FromWide(path));
        ::Sleep(10);
    }
}

// One reader thread: its own apartment and registration of the server copy, dialogs until the
// deadline. What ends it early (no server object) goes into `error`.
struct Reader {
    double deadline = 0;
    std::wstring dll;
    const DialogScript* script = nullptr;
    SoakTally tally;
    std::string error;
    HANDLE thread = nullptr;

    static DWORD WINAPI Main(void* self) {
        static_cast<Reader*>(self)->Run();
        return 0;
    }
    void Run() {
        if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            error = "CoInitializeEx failed";
            return;
        }
        try {
            ApartmentServer registration(dll);
            while (NowMs() < deadline) RunDialog(*script, tally);
        } catch (const Exception& e) {
            error = e.Message();
        }
        ::CoUninitialize();
    }
};

void Soak(const Options& o) {
    std::unique_ptr<DialogScript> script;
    std::string journal;
    size_t products = 0;
    {
        CatalogueBaseline baseline(Utf8FromWide(o.database));
        script = std::make_unique<DialogScript>(baseline);
        journal = baseline.JournalMode();
        products = baseline.Catalogue()->size();
    }
    ServerFolder folder(L"soakreader-");
    ServerCopy copy(o.database, folder.Path(), o.log);
    if (!o.ready.empty()) MakeFile(o.ready);
    if (!o.startOn.empty()) WaitForFile(o.startOn);

    const double start = NowMs(), deadline = start + o.seconds * 1000;
    std::vector<Reader> readers(static_cast<size_t>(o.threads));
    for (Reader& r : readers) {
        r.deadline = deadline;
        r.dll = folder.Path() + L"OmbrixServer.dll";
        r.script = script.get();
        r.thread = ::CreateThread(nullptr, 0, Reader::Main, &r, 0, nullptr);
        if (!r.thread) r.error = "cannot start a reader thread";
    }
    for (Reader& r : readers)
        if (r.thread) {
            ::WaitForSingleObject(r.thread, INFINITE);
            ::CloseHandle(r.thread);
        }
    const double elapsed = (NowMs() - start) / 1000;

    SoakTally all;
    for (const Reader& r : readers) all.Merge(r.tally);
    std::printf("soakreader: PRODUCT with %zu products, journal mode %s, %d threads\n", products, journal.c_str(),
                o.threads);
    all.Print(elapsed);
    for (const Reader& r : readers)
        if (!r.error.empty()) throw Exception("a reader thread stopped: " + r.error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: soakreader C:\\path\\products.db [--seconds N] [--threads T] [--ready FILE] "
                     "[--start-on FILE] [--log FILE]\n");
        return 2;
    }
    return RunWithCom("soakreader", [&] { Soak(ParseOptions(argc, argv)); });
}
