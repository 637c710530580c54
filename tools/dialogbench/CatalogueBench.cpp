// CatalogueBench: drives the real dialog through the quick-search and free-query actions a clerk
// takes on a large catalogue and reports, for each, the rows the server returned, the server's
// milliseconds (its request log) and the total from the input to the dialog's queue being idle,
// painting included, with SQLite's own time for the same texts beside it.
//
//   CatalogueBench.exe [Vandrel.dll] --db DATABASE [--runs N] [--no-select-all] [--first-dialog]
//                      [--profile FILE] [--log FILE] [--round-trips FILE]
//
// The dialog talks to a copy of the reference server beside this program, registered for this
// process only and pointed at DATABASE, with a request log of its own; with --connection
// ODBC-CONNECTION in place of --db, at a database server through ODBC, and without the SQLite
// column below (the SQLite run of the same products has it).
// The process meets the first dialog as a host does: Vandrel.dll loaded, the server not yet
// (COM loads it for the dialog's first server object). The first call of ShowSearch in the
// process is reported apart; then the start-up is timed over N more separate calls, and one
// more call runs every other action N times in a row (with --first-dialog, the first call runs
// them, and there are no others), each from a timer step once the dialog has
// painted: the input goes to the control as the keyboard or the mouse gives it, and the step
// then dispatches what the queue holds until nothing is left. Last comes SELECT * FROM PRODUCT
// from the condition page, once, with the working set before, at its peak and after. SQLite's
// time is measured after the dialog is gone, on a read-only connection of this process with
// the server's settings, for each text the action sent (best of 3). With --profile, the dialog's
// thread is sampled during every timed action (ThreadSampler) and the samples go to FILE, for
// tools/dialogbench/profile-summary.py; the sampling slows the actions, so the figures of such a
// run are not the ones to report. With --round-trips, FILE holds the number of round trips a
// proxy between the server and its database has carried so far (scripts/stall-proxy.py): each
// timed action then waits, untimed, before and after itself until the server's transaction of
// the action has ended (OdbcDatabase::kBurstIdleMs), and reports the round trips from its input
// to that end, the transaction's end included.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/VandrelLibrary.h"
#include "platform/CodePage.h"
#include "server/odbc/ConnectionText.h"
#include "server/sql/SqlText.h"
#include "server/sqlite/SqliteConnection.h"
#include "server/sqlite/SqliteStatement.h"
#include "tools/databench/SqliteReadAll.h"
#include "tools/dialogbench/BenchHost.h"
#include "tools/dialogbench/DialogProbe.h"
#include "tools/dialogbench/RequestLogTail.h"
#include "tools/dialogbench/ServerCopy.h"
#include "tools/dialogbench/ThreadSampler.h"
#include "platform/Exception.h"

namespace {

constexpr UINT kStepMs = 10;
constexpr UINT kStartUpLimitMs = 60000;
constexpr UINT kActionsLimitMs = 1800000;
const char kCancelCaption[] = u8"取消";
const char kRunCaption[] = u8"查詢";
const char kFreeQuery[] = "SELECT * FROM PRODUCT\r\n WHERE HI_ITEMID = '02'";
const char kEmptyResult[] = "SELECT * FROM PRODUCT\r\n WHERE 1 = 0\r\n";
const char kWholeTable[] = "SELECT * FROM PRODUCT\r\n";
constexpr int kProdNameIndex = 3;  // the quick-search chooser lists the table's columns in order

// The dialog's controls, told apart by class and the width the definition gives them.
constexpr int kFieldChooserWidth = 120;
constexpr int kSpinEditWidth = 41;
constexpr int kSearchBoxWidth = 121;
constexpr int kPageControlWidth = 590;

struct Options {
    std::string library;
    std::string database;
    std::string connection;  // ODBC connection string; empty for the SQLite file
    int runs = 5;
    bool selectAll = true;
    bool firstDialog = false;  // the actions in the first dialog of the process, no later start-ups
    std::string profile;  // where the samples of the dialog's thread go; none when empty
    std::string log;      // where the server's request log is kept; removed when empty
    std::string roundTrips;  // the proxy's count of round trips; none counted when empty
};

// Long enough for the server to end an idle burst's transaction (200 ms) and a tick of its timer.
constexpr DWORD kBurstSettleMs = 400;

ThreadSampler* sampler = nullptr;
const char* actionLabel = "";  // what the sampler's samples are taken for

struct Sample {
    double totalMs = 0;
    RequestLogTail::Added added;
    long roundTrips = -1;  // -1: not counted
};

// The proxy's count so far, or -1 when it is not counted or cannot be read.
long RoundTripsSoFar(const std::string& file) {
    if (file.empty()) return -1;
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return -1;
    long count = -1;
    if (std::fscanf(f, "%ld", &count) != 1) count = -1;
    std::fclose(f);
    return count;
}

std::string roundTripFile;  // Options::roundTrips, for the timed steps

struct Action {
    std::string label;
    std::vector<Sample> samples;
    std::string note;
};

std::vector<Action> actions;

Action& ActionNamed(const std::string& label) {
    static std::set<std::string> labels;  // stable addresses for the sampler's labels
    actionLabel = labels.insert(label).first->c_str();
    for (Action& a : actions)
        if (a.label == label) return a;
    actions.push_back(Action{label, {}, {}});
    return actions.back();
}

// Dispatches everything the queue holds, paints included, until it is empty.
void RunUntilIdle() {
    while (DrainMessages() && ::GetQueueStatus(QS_ALLINPUT) != 0) {
    }
}

RequestLogTail* requestLog = nullptr;

// One timed input: the log marked, the input given, the queue run until idle.
Sample Measure(const std::function<void()>& input) {
    RunUntilIdle();
    const long tripsBefore = RoundTripsSoFar(roundTripFile);
    requestLog->Mark();
    if (sampler) sampler->SetLabel(actionLabel);
    double start = NowMs();
    input();
    RunUntilIdle();
    if (sampler) sampler->SetLabel(nullptr);
    Sample s;
    s.totalMs = NowMs() - start;
    s.added = requestLog->SinceMark();
    if (tripsBefore >= 0) {
        // What a timer of the dialog's sends after the queue was idle belongs to this action too.
        ::Sleep(kBurstSettleMs);
        RunUntilIdle();
        ::Sleep(kBurstSettleMs);
        const long tripsAfter = RoundTripsSoFar(roundTripFile);
        if (tripsAfter >= 0) s.roundTrips = tripsAfter - tripsBefore;
    }
    return s;
}

void Key(HWND wnd, WORD key) {
    ::SendMessageA(wnd, WM_KEYDOWN, key, 1);
    ::SendMessageA(wnd, WM_KEYUP, key, 0xC0000001);
}

void Char(HWND wnd, char c) {
    ::SendMessageA(wnd, WM_CHAR, static_cast<unsigned char>(c), 1);
}

struct DialogControls {
    HWND dialog = nullptr;
    HWND fieldChooser = nullptr;
    HWND spinEdit = nullptr;
    HWND searchBox = nullptr;
    HWND groupGrid = nullptr;
    HWND pages = nullptr;
    HWND memo = nullptr;  // on the condition page, made when that page is first shown
    // The controls not found, by name; empty when all are there.
    std::string Missing() const {
        std::string missing;
        for (auto [name, wnd] : {std::pair{"field chooser", fieldChooser}, std::pair{"spin edit", spinEdit},
                                 std::pair{"search box", searchBox}, std::pair{"group grid", groupGrid},
                                 std::pair{"page control", pages}})
            if (!wnd) missing += std::string(missing.empty() ? "" : ", ") + name;
        return missing;
    }
};

DialogControls FindControls(HWND dialog) {
    DialogControls c;
    c.dialog = dialog;
    c.fieldChooser = FindChild(dialog, "VandrelControl", kFieldChooserWidth);
    c.spinEdit = FindChild(dialog, "Edit", kSpinEditWidth);
    c.searchBox = FindChild(dialog, "Edit", kSearchBoxWidth);
    c.groupGrid = FindChild(dialog, "VandrelControl", 0, WS_VSCROLL);
    c.pages = FindChild(dialog, "VandrelControl", kPageControlWidth);
    return c;
}

// Chooses entry `to` of the field chooser from entry `from` through its drop-down list; only
// the Enter that takes the highlighted entry is timed.
Sample ChooseField(HWND chooser, int from, int to) {
    ::SetFocus(chooser);
    Key(chooser, VK_F4);
    for (int i = from; i != to; i += to > from ? 1 : -1) Key(chooser, to > from ? VK_DOWN : VK_UP);
    return Measure([&] { Key(chooser, VK_RETURN); });
}

void ShowPage(const DialogControls& c, int page) {
    ::SendMessageA(c.pages, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    RunUntilIdle();
}

Sample RunStatement(const DialogControls& c, const std::string& statement) {
    ::SetWindowTextA(c.memo, statement.c_str());
    return Measure([&] { PressButton(c.dialog, kRunCaption); });
}

// Closes the error box a refused query shows, from a timer that runs inside its modal loop,
// and remembers its text and when it appeared.
struct ErrorBoxCloser {
    static inline HWND dialog = nullptr;
    static inline std::string text;
    static inline double seenAt = 0;
    static void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
        HWND box = FindMessageBox(dialog);
        if (!box || seenAt > 0) return;
        seenAt = NowMs();
        text = MessageBoxText(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
};

struct MemoryFigures {
    size_t before = 0, peak = 0, after = 0;  // working set
    size_t privateBefore = 0, privatePeak = 0, privateAfter = 0;
};

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc;
}

// The peak working set of one action: the server answers inside one call, so no timer of this
// thread runs meanwhile; a thread of its own samples every few milliseconds.
class PeakSampler {
public:
    PeakSampler() : peak_(Counters().WorkingSetSize), privatePeak_(Counters().PagefileUsage) {
        thread_ = ::CreateThread(nullptr, 0, Sample, this, 0, nullptr);
    }
    ~PeakSampler() {
        done_ = true;
        if (thread_) {
            ::WaitForSingleObject(thread_, INFINITE);
            ::CloseHandle(thread_);
        }
    }
    PeakSampler(const PeakSampler&) = delete;
    PeakSampler& operator=(const PeakSampler&) = delete;
    size_t Peak() const { return std::max<size_t>(peak_.load(), Counters().WorkingSetSize); }
    size_t PrivatePeak() const { return std::max<size_t>(privatePeak_.load(), Counters().PagefileUsage); }

private:
    static DWORD WINAPI Sample(void* self) {
        auto* sampler = static_cast<PeakSampler*>(self);
        while (!sampler->done_) {
            PROCESS_MEMORY_COUNTERS now = Counters();
            sampler->peak_ = std::max<size_t>(sampler->peak_.load(), now.WorkingSetSize);
            sampler->privatePeak_ = std::max<size_t>(sampler->privatePeak_.load(), now.PagefileUsage);
            ::Sleep(5);
        }
        return 0;
    }
    std::atomic<bool> done_{false};
    std::atomic<size_t> peak_;
    std::atomic<size_t> privatePeak_;
    HANDLE thread_ = nullptr;
};

MemoryFigures wholeTableMemory;
std::string wholeTableOutcome;
double wholeTableMs = 0;

// Starts from a product list that holds no rows, so that "before" is what the dialog holds
// without a result and "after" shows whether the refused or shown result kept anything.
void WholeTable(const DialogControls& c) {
    RunStatement(c, kEmptyResult);
    ::SetWindowTextA(c.memo, kWholeTable);
    RunUntilIdle();
    wholeTableMemory.before = Counters().WorkingSetSize;
    wholeTableMemory.privateBefore = Counters().PagefileUsage;
    ErrorBoxCloser::dialog = c.dialog;
    ErrorBoxCloser::seenAt = 0;
    ErrorBoxCloser::text.clear();
    Sample s;
    {
        PeakSampler sampler;
        StepTimer closer(50, ErrorBoxCloser::Step);
        double start = NowMs();
        s = Measure([&] { PressButton(c.dialog, kRunCaption); });
        wholeTableMs = ErrorBoxCloser::seenAt > 0 ? ErrorBoxCloser::seenAt - start : s.totalMs;
        wholeTableMemory.peak = sampler.Peak();
        wholeTableMemory.privatePeak = sampler.PrivatePeak();
    }
    wholeTableMemory.after = Counters().WorkingSetSize;
    wholeTableMemory.privateAfter = Counters().PagefileUsage;
    Action& a = ActionNamed("free query SELECT * FROM PRODUCT");
    a.samples.push_back(s);
    wholeTableOutcome = ErrorBoxCloser::seenAt > 0 ? "error box: " + Utf8FromAnsi(ErrorBoxCloser::text) : "shown";
}

// Every action after start-up, `runs` times each, in one open dialog.
bool RunActions(DialogControls& c, int runs, bool selectAll) {
    RunUntilIdle();
    for (int i = 0; i < runs; ++i) {
        ActionNamed("field change to PROD_NAME").samples.push_back(ChooseField(c.fieldChooser, 0, kProdNameIndex));
        ActionNamed("field change back to PROD_ID").samples.push_back(ChooseField(c.fieldChooser, kProdNameIndex, 0));
    }
    ::SetFocus(c.spinEdit);
    for (int i = 0; i < runs; ++i) {
        ActionNamed("prefix length 1 to 2").samples.push_back(Measure([&] { Key(c.spinEdit, VK_UP); }));
        actionLabel = "untimed";
        Measure([&] { Key(c.spinEdit, VK_DOWN); });
    }
    ::SetFocus(c.groupGrid);
    for (int i = 0; i < runs; ++i)
        ActionNamed("group move (Down in the group grid)").samples.push_back(Measure([&] { Key(c.groupGrid, VK_DOWN); }));
    ShowPage(c, 1);
    c.memo = FindChild(c.dialog, "Edit", 0, ES_MULTILINE);
    if (!c.memo) return false;
    // Each run's text differs from every other by its trailing blanks, so no kept result answers
    // it: the user's own query costs its whole path every time. Then the last one again, as a
    // user who presses the button twice.
    auto freeQuery = [](int blanks) { return kFreeQuery + std::string(static_cast<size_t>(blanks), ' ') + "\r\n"; };
    for (int i = 0; i < runs; ++i)
        ActionNamed("free query WHERE HI_ITEMID = '02'").samples.push_back(RunStatement(c, freeQuery(i)));
    for (int i = 0; i < runs; ++i)
        ActionNamed("the same free query again").samples.push_back(RunStatement(c, freeQuery(runs - 1)));
    // The search box searches the product list, which now holds the free query's rows.
    ShowPage(c, 0);
    ::SetFocus(c.searchBox);
    for (int i = 0; i < runs; ++i) {
        for (auto [label, key] : {std::pair{"search-box key, a row found ('Z')", 'Z'},
                                  std::pair{"search-box key, no row ('Q': every row read)", 'Q'}}) {
            ::SendMessageA(c.searchBox, EM_SETSEL, 0, -1);
            ActionNamed(label).samples.push_back(Measure([&] { Char(c.searchBox, key); }));
        }
    }
    if (selectAll) {
        ShowPage(c, 1);
        WholeTable(c);
        ShowPage(c, 0);
    }
    return true;
}

struct ActionsState {
    PaintWatch* watch = nullptr;
    Options* options = nullptr;
    bool started = false;
    bool complete = false;
    std::string failure;
    Sample* startUp = nullptr;  // the dialog's own start-up, timed when asked for
    double start = 0;
};
ActionsState actionsState;

void CALLBACK ActionsOncePainted(HWND, UINT, UINT_PTR, DWORD) {
    ActionsState& st = actionsState;
    if (st.started || !st.watch->Painted()) return;
    st.started = true;
    if (st.startUp) {
        st.startUp->totalMs = st.watch->PaintedAt() - st.start;
        st.startUp->added = requestLog->SinceMark();
        if (sampler) sampler->SetLabel(nullptr);
    }
    DialogControls c = FindControls(st.watch->Dialog());
    if (!c.Missing().empty()) {
        st.failure = "controls not found: " + c.Missing();
    } else {
        st.complete = RunActions(c, st.options->runs, st.options->selectAll);
        if (!st.complete) st.failure = "the condition page has no memo";
    }
    PressButton(st.watch->Dialog(), kCancelCaption);
}

struct StartUpState {
    PaintWatch* watch = nullptr;
    RequestLogTail::Added added;
    bool pressed = false;
};
StartUpState startUpState;

void CALLBACK CancelOncePainted(HWND, UINT, UINT_PTR, DWORD) {
    if (startUpState.pressed || !startUpState.watch->Painted()) return;
    startUpState.pressed = true;
    startUpState.added = requestLog->SinceMark();
    if (sampler) sampler->SetLabel(nullptr);
    PressButton(startUpState.watch->Dialog(), kCancelCaption);
}

// Each call starts as the first run of an installation: no remembered field, length or group.
void ForgetSettings() { ::DeleteFileA(BesideThisProgram("FormSearch.ini").c_str()); }

bool StartUp(VandrelLibrary& library, PaintWatch& watch, const char* label, Sample& sample) {
    ForgetSettings();
    startUpState = StartUpState{};
    startUpState.watch = &watch;
    const long tripsBefore = RoundTripsSoFar(roundTripFile);
    requestLog->Mark();
    watch.Arm();
    double start = 0;
    VandrelLibrary::Outcome outcome;
    {
        CycleWatchdog watchdog(kStartUpLimitMs);
        StepTimer step(kStepMs, CancelOncePainted);
        if (sampler) sampler->SetLabel(label);
        start = NowMs();
        outcome = library.ShowSearch();
        if (CycleWatchdog::Fired()) {
            std::printf("the dialog was not painted within %u ms\n", kStartUpLimitMs);
            return false;
        }
    }
    DrainMessages();
    if (outcome.raised || !startUpState.pressed) {
        std::printf("ShowSearch %s\n", outcome.raised ? ("raised: " + outcome.failure).c_str() : "ended unpainted");
        return false;
    }
    sample.totalMs = watch.PaintedAt() - start;
    sample.added = startUpState.added;
    if (tripsBefore >= 0) {
        ::Sleep(kBurstSettleMs);  // the start-up's transaction ends
        const long tripsAfter = RoundTripsSoFar(roundTripFile);
        if (tripsAfter >= 0) sample.roundTrips = tripsAfter - tripsBefore;
    }
    return true;
}

// The actions in one dialog; with startUp, that dialog's start-up is timed too (the first of the
// process: its actions are then the first dialog's).
bool Actions(VandrelLibrary& library, PaintWatch& watch, Options& options, Sample* startUp = nullptr) {
    ForgetSettings();
    actionsState = ActionsState{};
    actionsState.watch = &watch;
    actionsState.options = &options;
    actionsState.startUp = startUp;
    requestLog->Mark();
    watch.Arm();
    VandrelLibrary::Outcome outcome;
    {
        CycleWatchdog watchdog(kActionsLimitMs);
        StepTimer step(kStepMs, ActionsOncePainted);
        if (sampler && startUp) sampler->SetLabel("start-up, first of the process");
        actionsState.start = NowMs();
        outcome = library.ShowSearch();
        if (CycleWatchdog::Fired()) {
            std::printf("the actions did not end within %u s\n", kActionsLimitMs / 1000);
            return false;
        }
    }
    DrainMessages();
    if (!actionsState.failure.empty() || outcome.raised || !actionsState.complete) {
        std::printf("the actions failed: %s\n",
                    !actionsState.failure.empty() ? actionsState.failure.c_str()
                    : outcome.raised              ? outcome.failure.c_str()
                                                  : "the dialog ended before they ran");
        return false;
    }
    return true;
}

// ---- SQLite alone ----

class SqliteAlone {
public:
    // Over ODBC there is no file: no connection, and Ok is false.
    explicit SqliteAlone(const std::string& utf8Path) {
        if (utf8Path.empty()) return;
        if (db_.Open(utf8Path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
            db_.Close();
            return;
        }
        sqlite3_exec(db_.get(), "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;", nullptr,
                     nullptr, nullptr);
    }
    bool Ok() const { return static_cast<bool>(db_); }

    // Best of three runs of the text: prepared, every row stepped and every value read as the
    // server reads it. Negative when SQLite refuses the text.
    double BestMs(const std::string& utf8Sql) {
        auto known = best_.find(utf8Sql);
        if (known != best_.end()) return known->second;
        double best = 1e300;
        for (int i = 0; i < 4 && best >= 0; ++i) {
            double ms = Once(RewriteFirstSkip(utf8Sql));
            if (i > 0 || ms < 0) best = ms < 0 ? ms : std::min(best, ms);  // the first run warms the cache
        }
        return best_[utf8Sql] = best;
    }

private:
    double Once(const std::string& sql) {
        double start = NowMs();
        SqliteStatement stmt = SqliteStatement::Prepare(db_.get(), sql);
        if (!stmt) return -1;
        long rows = 0;
        return ReadEveryValue(stmt.get(), rows) == SQLITE_DONE ? NowMs() - start : -1;
    }

    SqliteConnection db_;
    std::map<std::string, double> best_;
};

// ---- report ----

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// The rows of each request that returned some, as "a+b"; a refusal as "error".
std::string RowsText(const RequestLogTail::Added& added) {
    std::string text;
    for (const RequestLogTail::Line& line : added.lines) {
        if (line.command.empty()) continue;  // the resets
        if (!text.empty()) text += "+";
        text += line.rows >= 0 ? std::to_string(line.rows) : "error";
    }
    return text.empty() ? "-" : text;
}

long LargestResult(const RequestLogTail::Added& added) {
    long rows = 0;
    for (const RequestLogTail::Line& line : added.lines) rows = std::max(rows, line.rows);
    return rows;
}

// SQLite's time for every text the action sent (its last sample's), summed.
double SqliteMs(SqliteAlone& sqlite, const Action& a) {
    double sum = 0;
    for (const RequestLogTail::Line& line : a.samples.back().added.lines) {
        if (line.command.empty() || line.rows < 0) continue;
        double ms = sqlite.BestMs(line.command);
        if (ms < 0) return -1;
        sum += ms;
    }
    return sum;
}

void PrintReport(const Options& options, SqliteAlone* sqlite) {
    std::printf("\n%-46s %28s %8s %9s %9s %9s %6s | %9s %7s\n", "action", "rows", "server", "total", "min", "max",
                "trips", "sqlite", "ratio");
    for (const Action& a : actions) {
        if (a.samples.empty()) continue;
        std::vector<double> totals, servers, trips;
        for (const Sample& s : a.samples) {
            totals.push_back(s.totalMs);
            servers.push_back(s.added.serverMs);
            if (s.roundTrips >= 0) trips.push_back(static_cast<double>(s.roundTrips));
        }
        Spread total = SpreadOf(totals), server = SpreadOf(servers);
        char tripsText[32] = "-";
        if (!trips.empty()) std::snprintf(tripsText, sizeof tripsText, "%.0f", SpreadOf(trips).median);
        std::string rows = RowsText(a.samples.back().added);
        double sqliteMs = sqlite ? SqliteMs(*sqlite, a) : -1;
        char sqliteText[32] = "-", ratioText[32] = "-";
        if (sqliteMs > 0) {
            std::snprintf(sqliteText, sizeof sqliteText, "%.1f", sqliteMs);
            // The ratio that the whole path is held to: texts returning 10,000 rows or more.
            if (LargestResult(a.samples.back().added) >= 10000)
                std::snprintf(ratioText, sizeof ratioText, "%.2fx", total.median / sqliteMs);
        }
        std::printf("%-46s %28s %8.1f %9.1f %9.1f %9.1f %6s | %9s %7s\n", a.label.c_str(), rows.c_str(), server.median,
                    total.median, total.min, total.max, tripsText, sqliteText, ratioText);
    }
    std::printf("(ms; server and total: median of %d runs, min and max of total; sqlite: SQLite alone for the same "
                "texts, best of 3; ratio: total / sqlite where a result has 10,000 rows or more; trips: round trips to the "
                "database, median, from the input to the end of the action's transaction)\n",
                options.runs);
    if (options.selectAll)
        std::printf("SELECT * FROM PRODUCT: %s after %.0f ms; working set %zu MB before, %zu MB at the peak, %zu MB after "
                    "(%+.1f MB)\n",
                    wholeTableOutcome.c_str(), wholeTableMs, wholeTableMemory.before >> 20, wholeTableMemory.peak >> 20,
                    wholeTableMemory.after >> 20,
                    (static_cast<double>(wholeTableMemory.after) - static_cast<double>(wholeTableMemory.before)) /
                        (1 << 20));
    if (options.selectAll)
        std::printf("  private bytes %zu MB before, %zu MB at the peak, %zu MB after (%+.1f MB); the working set also "
                    "counts the database pages SQLite has mapped and read\n",
                    wholeTableMemory.privateBefore >> 20, wholeTableMemory.privatePeak >> 20,
                    wholeTableMemory.privateAfter >> 20,
                    (static_cast<double>(wholeTableMemory.privateAfter) - static_cast<double>(wholeTableMemory.privateBefore)) /
                        (1 << 20));
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int next = 1;
    options.library = LibraryPath(argc, argv, next);
    for (; next < argc; ++next) {
        std::string arg = argv[next];
        if (arg == "--runs" && next + 1 < argc) options.runs = std::atoi(argv[++next]);
        else if (arg == "--db" && next + 1 < argc) options.database = argv[++next];
        else if (arg == "--connection" && next + 1 < argc) options.connection = argv[++next];
        else if (arg == "--no-select-all") options.selectAll = false;
        else if (arg == "--first-dialog") options.firstDialog = true;
        else if (arg == "--profile" && next + 1 < argc) options.profile = argv[++next];
        else if (arg == "--log" && next + 1 < argc) options.log = argv[++next];
        else if (arg == "--round-trips" && next + 1 < argc) options.roundTrips = argv[++next];
        else return false;
    }
    return options.runs > 0 && options.database.empty() != options.connection.empty();
}

int Run(Options& options, const std::wstring& folder) {
    roundTripFile = options.roundTrips;
    const std::wstring logPath = folder + L"requests.log";
    // As a host meets the first dialog of a process: Vandrel.dll loaded, the server not yet
    // (COM loads it for the dialog's first server object, inside the first ShowSearch).
    ServerCopy server(WideFromAnsi(options.database), folder, logPath, WideFromAnsi(options.connection),
                      ServerCopy::Loading::AtFirstObject);
    BenchHostWindow host;
    PaintWatch watch(host.Handle());
    RequestLogTail log(AnsiFromWide(logPath));
    requestLog = &log;
    VandrelLibrary library(options.library.c_str());
    if (!library.Loaded()) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", options.library.c_str(), ::GetLastError());
        return 3;
    }
    // The connection string may hold a password: it is shown masked, as the server shows it.
    std::string database = options.connection.empty() ? options.database
                                                       : "over ODBC " + MaskPasswords(options.connection);
    std::printf("CatalogueBench: %s, database %s, %d runs per action\n", options.library.c_str(), database.c_str(),
                options.runs);
    std::fflush(stdout);
    std::unique_ptr<ThreadSampler> profiler;
    if (!options.profile.empty()) {
        HANDLE self = nullptr;
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
        profiler = std::make_unique<ThreadSampler>(
            self, std::vector<HMODULE>{::GetModuleHandleA("Vandrel.dll"), ::GetModuleHandleA("OmbrixServer.dll")});
        sampler = profiler.get();
    }
    // The first dialog of the process opens the file for the first time; later ones may be
    // answered from what the server kept.
    Sample first;
    const char* firstLabel = "start-up, first of the process";
    if (options.firstDialog) {
        // Every action in the first dialog itself.
        if (!Actions(library, watch, options, &first)) return 1;
        actions.insert(actions.begin(), Action{firstLabel, {first}, {}});
    } else {
        if (!StartUp(library, watch, firstLabel, first)) return 1;
        ActionNamed(firstLabel).samples.push_back(first);
        for (int i = 0; i < options.runs; ++i) {
            Sample s;
            if (!StartUp(library, watch, "start-up to painted", s)) return 1;
            ActionNamed("start-up to painted").samples.push_back(s);
        }
        if (!Actions(library, watch, options)) return 1;
    }
    if (profiler) {
        sampler = nullptr;
        if (!profiler->Write(options.profile)) std::printf("cannot write %s\n", options.profile.c_str());
    }
    SqliteAlone sqlite(Utf8FromAnsi(options.database));
    if (!sqlite.Ok() && !options.database.empty())
        std::printf("cannot open %s: no SQLite column\n", options.database.c_str());
    PrintReport(options, sqlite.Ok() ? &sqlite : nullptr);
    if (!options.log.empty() && !::MoveFileExW(logPath.c_str(), WideFromAnsi(options.log).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        std::printf("cannot keep the request log as %s\n", options.log.c_str());
    ::DeleteFileW(logPath.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: CatalogueBench [Vandrel.dll] (--db DATABASE | --connection ODBC-CONNECTION) [--runs N] "
                     "[--no-select-all] [--first-dialog] [--profile FILE] [--log FILE] [--round-trips FILE]\n");
        return 64;
    }
    ComApartment com;
    if (!com.Ok()) return 3;
    ServerFolder folder(L"cataloguebench-");
    int status = 1;
    try {
        status = Run(options, folder.Path());
    } catch (const Exception& e) {
        std::fprintf(stderr, "CatalogueBench: %s\n", e.Message().c_str());
    }
    return status;
}
