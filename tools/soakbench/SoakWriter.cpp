// soakwriter DB [--journal delete|wal] [--seconds N] [--interval-ms MS] [--batch N] [--checkpoint]
//            [--started FILE] [--seed S]
// Writes the catalogue DB as another program of the shop would while dialogs read it: sets its
// journal mode (default delete, the rollback journal), then every MS milliseconds (default 500)
// for N seconds (default 60) commits one batch of products (default 100, chosen at random), each
// in one transaction that deletes them and inserts the same rows again. With --checkpoint, in WAL
// mode, runs PRAGMA wal_checkpoint(TRUNCATE) after each batch. --seconds 0 only sets the journal
// mode. --started FILE is made just before the first batch. Prints the batches, their failures by
// message, the lock wait, write and commit times, and in WAL mode the largest size the WAL reached.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tools/dialogbench/BenchClock.h"
#include "tools/soakbench/CatalogueWriter.h"
#include "tools/soakbench/Spread.h"

namespace {

struct Options {
    std::wstring database;
    std::string journal = "delete";
    double seconds = 60;
    double intervalMs = 500;
    size_t batch = 100;
    bool checkpoint = false;
    std::wstring started;
    unsigned seed = 1;
};

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--journal" && hasValue) o.journal = argv[++i];
        else if (arg == "--seconds" && hasValue) o.seconds = std::max(0.0, std::atof(argv[++i]));
        else if (arg == "--interval-ms" && hasValue) o.intervalMs = std::max(1.0, std::atof(argv[++i]));
        else if (arg == "--batch" && hasValue) o.batch = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--checkpoint") o.checkpoint = true;
        else if (arg == "--started" && hasValue) o.started = WideFromAnsi(argv[++i]);
        else if (arg == "--seed" && hasValue) o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (o.database.empty() && arg.rfind("--", 0) != 0) o.database = WideFromAnsi(arg);
        else throw Exception("unknown argument: " + arg);
    }
    if (o.database.empty()) throw Exception("no database given");
    if (o.journal != "delete" && o.journal != "wal") throw Exception("--journal takes delete or wal");
    if (o.checkpoint && o.journal != "wal") throw Exception("--checkpoint is for --journal wal");
    return o;
}

// The size of the file's WAL, 0 when there is none.
unsigned long long WalBytes(const std::wstring& database) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW((database + L"-wal").c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct Figures {
    size_t scheduled = 0, committed = 0, late = 0, checkpoints = 0, checkpointsIncomplete = 0;
    std::vector<double> lockWait, write, commit, whole, checkpointMs;
    std::map<std::string, size_t> failures;
    unsigned long long walMax = 0, walEnd = 0;
};

void PrintSpread(const char* name, const std::vector<double>& ms) {
    Spread s = SpreadOf(ms);
    std::printf("  %-22s %9.2f %9.2f %9.2f\n", name, s.p50, s.p95, s.max);
}

void Print(const Options& o, const CatalogueWriter& writer, const Figures& f, double elapsed) {
    std::printf("soakwriter: PRODUCT with %zu products, journal mode %s%s, a batch of %zu every %.0f ms\n",
                writer.Products(), writer.JournalMode().c_str(), o.checkpoint ? " with wal_checkpoint(TRUNCATE)" : "",
                o.batch, o.intervalMs);
    std::printf("writer: %zu of %zu batches committed in %.1f s (%zu started late), %zu failed\n", f.committed,
                f.scheduled, elapsed, f.late, f.scheduled - f.committed);
    std::printf("  %-22s %9s %9s %9s\n", "ms", "p50", "p95", "max");
    PrintSpread("wait for the lock", f.lockWait);
    PrintSpread("deletes and inserts", f.write);
    PrintSpread("commit", f.commit);
    PrintSpread("whole batch", f.whole);
    if (o.checkpoint) {
        PrintSpread("checkpoint", f.checkpointMs);
        std::printf("  checkpoints: %zu, %zu of them could not finish (a reader on an older state)\n", f.checkpoints,
                    f.checkpointsIncomplete);
    }
    if (o.journal == "wal")
        std::printf("  WAL: largest %.1f MB, %.1f MB at the end\n", f.walMax / 1048576.0, f.walEnd / 1048576.0);
    for (const auto& [message, n] : f.failures) std::printf("  %8zu  %s\n", n, message.c_str());
    std::fflush(stdout);
}

void MakeFile(const std::wstring& path) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw Exception("cannot make " + Utf8FromWide(path));
    ::CloseHandle(f);
}

// Sleeps until `at` (ms); false when it is already past.
bool SleepUntil(double at) {
    const double now = NowMs();
    if (now >= at) return false;
    ::Sleep(static_cast<DWORD>(at - now));
    while (NowMs() < at) ::Sleep(0);
    return true;
}

void RunBatch(const Options& o, CatalogueWriter& writer, Figures& f) {
    const double start = NowMs();
    try {
        CatalogueWriter::Batch b = writer.CommitBatch(o.batch);
        ++f.committed;
        f.lockWait.push_back(b.lockWaitMs);
        f.write.push_back(b.writeMs);
        f.commit.push_back(b.commitMs);
        f.whole.push_back(NowMs() - start);
    } catch (const Exception& e) {
        ++f.failures[e.Message()];
    }
    f.walMax = std::max(f.walMax, WalBytes(o.database));
    if (!o.checkpoint) return;
    CatalogueWriter::Checkpoint c = writer.CheckpointTruncate();
    ++f.checkpoints;
    f.checkpointsIncomplete += !c.complete;
    f.checkpointMs.push_back(c.ms);
    f.walMax = std::max(f.walMax, WalBytes(o.database));
}

void Write(const Options& o) {
    CatalogueWriter writer(Utf8FromWide(o.database), o.journal, o.seed);
    if (o.seconds <= 0) {
        std::printf("soakwriter: journal mode %s\n", writer.JournalMode().c_str());
        return;
    }
    if (!o.started.empty()) MakeFile(o.started);
    Figures f;
    const double start = NowMs(), end = start + o.seconds * 1000;
    for (double at = start; at < end; at += o.intervalMs) {
        ++f.scheduled;
        if (!SleepUntil(at) && NowMs() - at > o.intervalMs / 10) ++f.late;
        RunBatch(o, writer, f);
    }
    f.walEnd = WalBytes(o.database);
    Print(o, writer, f, (NowMs() - start) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: soakwriter C:\\path\\products.db [--journal delete|wal] [--seconds N] [--interval-ms MS] "
                     "[--batch N] [--checkpoint] [--started FILE] [--seed S]\n");
        return 2;
    }
    try {
        Write(ParseOptions(argc, argv));
    } catch (const Exception& e) {
        std::fprintf(stderr, "soakwriter: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
