// The real library driven from a host program, through messages and timers, as a point-of-sale
// host would use it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/server/ServerTestSupport.h"
#include "tests/support/HostWindow.h"
#include "tests/support/TimerScript.h"
#include "host/VandrelLibrary.h"
#include "platform/CodePage.h"

namespace {

struct Found { HWND except; HWND wnd = nullptr; };

// The dialog: the newest visible, enabled top-level window of the thread other than the host's.
HWND FindDialog(HWND host) {
    Found found{host};
    struct Visit {
        static BOOL CALLBACK Top(HWND wnd, LPARAM data) {
            auto* f = reinterpret_cast<Found*>(data);
            if (wnd != f->except && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) { f->wnd = wnd; return FALSE; }
            return TRUE;
        }
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), Visit::Top, reinterpret_cast<LPARAM>(&found));
    return found.wnd;
}

HWND FindChildWithText(HWND parent, const std::string& utf8) {
    struct Search { std::string text; HWND wnd = nullptr; } search{AnsiFromUtf8(utf8)};
    struct Visit {
        static BOOL CALLBACK Child(HWND wnd, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            if (WindowText(wnd) == s->text) { s->wnd = wnd; return FALSE; }
            return TRUE;
        }
    };
    ::EnumChildWindows(parent, Visit::Child, reinterpret_cast<LPARAM>(&search));
    return search.wnd;
}

// A left click in the middle of the button with that caption, as the mouse gives it.
void Press(HWND dialog, const char* captionUtf8) {
    HWND button = FindChildWithText(dialog, captionUtf8);
    ASSERT_NE(button, nullptr) << "no button " << captionUtf8;
    RECT r;
    ::GetClientRect(button, &r);
    LPARAM middle = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::SendMessageA(button, WM_MOUSEMOVE, 0, middle);
    ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::SendMessageA(button, WM_LBUTTONUP, 0, middle);
}

// Ends a run that a faulty step left open, so a failure shows as a failure and not a hang.
class Watchdog {
public:
    Watchdog() { timer_ = ::SetTimer(nullptr, 0, 15000, Fire); }
    ~Watchdog() { ::KillTimer(nullptr, timer_); }
    // Gives a long test its time again, step by step.
    void Restart() {
        ::KillTimer(nullptr, timer_);
        timer_ = ::SetTimer(nullptr, 0, 15000, Fire);
    }
    static inline bool fired = false;

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
        fired = true;
        ::PostQuitMessage(0);
    }
    UINT_PTR timer_;
};

// The search box: the dialog's visible edit 121 pixels wide; it shows the current product's ID.
std::string SearchBoxText(HWND dialog) {
    struct Search { HWND wnd = nullptr; } search;
    struct Visit {
        static BOOL CALLBACK Child(HWND wnd, LPARAM data) {
            char cls[16] = {};
            ::GetClassNameA(wnd, cls, sizeof cls);
            RECT r;
            ::GetWindowRect(wnd, &r);
            if (lstrcmpiA(cls, "Edit") == 0 && ::IsWindowVisible(wnd) && r.right - r.left == 121) {
                reinterpret_cast<Search*>(data)->wnd = wnd;
                return FALSE;
            }
            return TRUE;
        }
    };
    ::EnumChildWindows(dialog, Visit::Child, reinterpret_cast<LPARAM>(&search));
    return search.wnd ? WindowText(search.wnd) : std::string("(no search box)");
}

void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, input, sizeof(INPUT));
}

// The dialog's settings file, beside this program as beside any host.
std::string SettingsFilePath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "FormSearch.ini";
}

// The first child window of parent that match says is the one.
HWND FindChildWhere(HWND parent, bool (*match)(HWND)) {
    struct Search { bool (*match)(HWND); HWND wnd = nullptr; } search{match};
    struct Visit {
        static BOOL CALLBACK Child(HWND wnd, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            if (!s->match(wnd)) return TRUE;
            s->wnd = wnd;
            return FALSE;
        }
    };
    ::EnumChildWindows(parent, Visit::Child, reinterpret_cast<LPARAM>(&search));
    return search.wnd;
}

std::string ClassOf(HWND wnd) {
    char cls[32] = {};
    ::GetClassNameA(wnd, cls, sizeof cls);
    return cls;
}

// The group grid: the dialog's one control window that keeps the window's own scroll bar.
HWND FindGroupGrid(HWND dialog) {
    return FindChildWhere(dialog, [](HWND wnd) {
        return ClassOf(wnd) == "VandrelControl" && (::GetWindowLongA(wnd, GWL_STYLE) & WS_VSCROLL) &&
               ::IsWindowVisible(wnd);
    });
}

// The multi-line edit of the condition page: the dialog's one ES_MULTILINE window.
HWND FindConditionMemo(HWND dialog) {
    return FindChildWhere(dialog, [](HWND wnd) {
        return lstrcmpiA(ClassOf(wnd).c_str(), "Edit") == 0 && (::GetWindowLongA(wnd, GWL_STYLE) & ES_MULTILINE);
    });
}

// The kernel handles of this process: every multiple of four that GetHandleInformation accepts
// (Wine's GetProcessHandleCount reports 0).
std::vector<bool> LiveKernelHandles() {
    std::vector<bool> live(0x10000 / 4);
    for (DWORD h = 4; h < 0x10000; h += 4) {
        DWORD flags = 0;
        live[h / 4] = ::GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(h)), &flags) != 0;
    }
    return live;
}

// The lowest free thread-local storage index, which grows when a load leaves one allocated.
DWORD NextFreeTlsIndex() {
    DWORD index = ::TlsAlloc();
    ::TlsFree(index);
    return index;
}

// A line more in the [Server] section of the reference server's settings beside the tests, for
// the server objects made meanwhile; the file's bytes as they were afterwards.
class ServerSettingLine {
public:
    explicit ServerSettingLine(const std::string& line) : path_(WindowsPathOf(VANDREL_BIN "/OmbrixServer.ini")) {
        original_ = ReadTextFile(path_);
        std::string text = original_;
        const std::string section = "[Server]\r\n";
        size_t at = text.find(section);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) text.insert(at + section.size(), line + "\r\n");
        WriteTextFile(path_, text);
    }
    ~ServerSettingLine() { WriteTextFile(path_, original_); }

private:
    static std::wstring WindowsPathOf(const std::string& unix) {
        std::wstring path = L"Z:";
        for (char c : unix) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
        return path;
    }
    std::wstring path_;
    std::string original_;
};

class DllBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        ::DeleteFileA(SettingsFilePath().c_str());  // every test starts as a first run
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        Watchdog::fired = false;
    }
    void TearDown() override {
        EXPECT_FALSE(Watchdog::fired) << "a dialog stayed open until the watchdog ended it";
        ::CoUninitialize();
    }
    HostWindow host;
    Watchdog watchdog;
};

}  // namespace

TEST_F(DllBoundary, OkAndCancelResultsAndGetIdBeforeAnyOk) {
    VandrelLibrary library(VANDREL_DLL);
    ASSERT_TRUE(library.Loaded());
    const char* before = library.GetIDAddress();
    ASSERT_NE(before, nullptr);
    EXPECT_STREQ(before, "");

    HWND dialogSeen = nullptr;
    {
        TimerScript script({[&] { dialogSeen = FindDialog(host.wnd); Press(dialogSeen, u8"確定"); }});
        VandrelLibrary::Outcome ok = library.ShowSearch();
        EXPECT_FALSE(ok.raised) << ok.failure;
        EXPECT_EQ(ok.result, -1);
    }
    EXPECT_EQ(WindowText(dialogSeen), "");  // destroyed with the call
    {
        TimerScript script({[&] { Press(FindDialog(host.wnd), u8"取消"); }});
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
}

TEST_F(DllBoundary, OkConfirmsTheCurrentProductOfTheSampleDatabase) {
    VandrelLibrary library(VANDREL_DLL);
    std::string shown;
    TimerScript script({[&] {
        HWND dialog = FindDialog(host.wnd);
        shown = SearchBoxText(dialog);  // the first product of the first group is current
        Press(dialog, u8"確定");
    }});
    EXPECT_EQ(library.ShowSearch().result, -1);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(library.GetID(), shown);
    {
        TimerScript cancel({[&] { Press(FindDialog(host.wnd), u8"取消"); }});
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    EXPECT_EQ(library.GetID(), shown);  // Cancel keeps the ID confirmed before
}

TEST_F(DllBoundary, CloseRequestsAndQuitEndWithZeroEnterAndEscDoNothing) {
    VandrelLibrary library(VANDREL_DLL);
    bool stillOpenAfterKeys = false;
    {
        TimerScript script({
            [&] { ::SetForegroundWindow(FindDialog(host.wnd)); PressKey(VK_RETURN); PressKey(VK_ESCAPE); },
            [&] {},
            [&] {
                HWND dialog = FindDialog(host.wnd);
                stillOpenAfterKeys = dialog != nullptr;
                ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            },
        });
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    EXPECT_TRUE(stillOpenAfterKeys);
    {
        TimerScript script({[&] { ::PostMessageA(FindDialog(host.wnd), WM_CLOSE, 0, 0); }});
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    {
        TimerScript script({[&] { ::PostQuitMessage(0); }});
        EXPECT_EQ(library.ShowSearch().result, 0);
        MSG msg;
        EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the host saw the quit message";
    }
}

TEST_F(DllBoundary, ARunawayFreeQueryEndsWithTheTimeLimitsMessageAndTheDialogGoesOn) {
    ServerSettingLine timeout("QueryTimeout=1");
    VandrelLibrary library(VANDREL_DLL);
    std::vector<std::string> boxes;
    DWORD took = 0;
    bool goesOn = false;
    {
        TimerScript script({
            [&] {
                // The condition page: the page control answers the tab control's selection.
                HWND quickPage = FindChildWithText(FindDialog(host.wnd), u8"快速查詢");
                ASSERT_NE(quickPage, nullptr);
                ::SendMessageA(::GetParent(quickPage), TCM_SETCURSEL, 1, 0);
            },
            [&] {
                HWND dialog = FindDialog(host.wnd);
                ASSERT_NE(FindConditionMemo(dialog), nullptr);
                ::SetWindowTextA(FindConditionMemo(dialog),
                                 "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT COUNT(*) FROM r");
                // The error box of the query opens inside the click: its own steps close it.
                TimerScript closeBox(std::deque<std::function<void()>>(40, [&] {
                    if (FindErrorBox()) boxes.push_back(DismissErrorBox());
                }));
                const DWORD start = ::GetTickCount();
                Press(dialog, u8"查詢");
                took = ::GetTickCount() - start;
            },
            [&] {
                HWND dialog = FindDialog(host.wnd);
                goesOn = dialog != nullptr && !FindErrorBox();
                Press(dialog, u8"取消");
            },
        });
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "The query was stopped: it ran longer than 1 second, the time QueryTimeout in OmbrixServer.ini allows a "
              "request.");  // the error box ends a message with a full stop
    EXPECT_LT(took, 8000u);
    EXPECT_TRUE(goesOn);
}

TEST_F(DllBoundary, HostIsDisabledDuringTheRunAndNestedCallsWork) {
    VandrelLibrary library(VANDREL_DLL);
    bool hostEnabledDuring = true, outerEnabledDuringInner = true;
    int32_t innerResult = 99;
    HWND outer = nullptr;
    TimerScript script({
        [&] {
            outer = FindDialog(host.wnd);
            hostEnabledDuring = ::IsWindowEnabled(host.wnd);
            // A host timer calls ShowSearch again while the first dialog runs.
            TimerScript inner({[&] {
                outerEnabledDuringInner = ::IsWindowEnabled(outer);
                Press(FindDialog(host.wnd), u8"取消");
            }});
            innerResult = library.ShowSearch().result;
        },
        [&] { Press(outer, u8"取消"); },
    });
    EXPECT_EQ(library.ShowSearch().result, 0);
    EXPECT_FALSE(hostEnabledDuring);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_EQ(innerResult, 0);
    EXPECT_TRUE(::IsWindowEnabled(host.wnd));
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    EXPECT_EQ(::GetActiveWindow(), host.wnd);
}

TEST_F(DllBoundary, UnloadAndReloadStartsWithAnEmptyId) {
    for (int load = 0; load < 2; ++load) {
        VandrelLibrary library(VANDREL_DLL);
        ASSERT_TRUE(library.Loaded());
        EXPECT_STREQ(library.GetIDAddress(), "");
        TimerScript script({[&] { Press(FindDialog(host.wnd), u8"確定"); }});
        EXPECT_EQ(library.ShowSearch().result, -1);
    }
}

TEST_F(DllBoundary, TheGroupChosenInOneRunIsCurrentAgainInTheNext) {
    VandrelLibrary library(VANDREL_DLL);
    std::string firstRun, secondRun;
    {
        TimerScript script({
            [&] {
                // A click on the second row of the group grid (no title row, rows 20 pixels).
                HWND grid = FindGroupGrid(FindDialog(host.wnd));
                ASSERT_NE(grid, nullptr);
                ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
                ::SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
            },
            [&] {
                HWND dialog = FindDialog(host.wnd);
                firstRun = SearchBoxText(dialog);  // a product of the second group
                Press(dialog, u8"取消");
            },
        });
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    {
        TimerScript script({[&] {
            HWND dialog = FindDialog(host.wnd);
            secondRun = SearchBoxText(dialog);
            Press(dialog, u8"取消");
        }});
        EXPECT_EQ(library.ShowSearch().result, 0);
    }
    ASSERT_FALSE(firstRun.empty());
    EXPECT_EQ(secondRun, firstRun) << "the remembered group's first product is current again";
    EXPECT_NE(firstRun.substr(0, 1), "0") << "the first group's products start with 0";
}

// What a process holds: new kernel handles (up to eight named) since `before`.
std::string NewHandles(const std::vector<bool>& before, int& added) {
    std::vector<bool> after = LiveKernelHandles();
    std::string which;
    added = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] && !before[i] && ++added <= 8) which += " " + std::to_string(i * 4);
    return which;
}

// A host that loads the library for each lookup: a hundred loads, each showing the dialog and
// cancelling it, leave the process with the handles and thread-local slots it had after the first.
TEST_F(DllBoundary, LoadShowCancelUnloadAHundredTimesHoldsNothingMore) {
    auto cycle = [&] {
        watchdog.Restart();
        VandrelLibrary library(VANDREL_DLL);
        ASSERT_TRUE(library.Loaded());
        TimerScript script({[&] { Press(FindDialog(host.wnd), u8"取消"); }}, 20);
        ASSERT_EQ(library.ShowSearch().result, 0);
    };
    cycle();  // the first load brings what stays for the process's life (COM, the server's class)
    std::vector<bool> before = LiveKernelHandles();
    DWORD tlsBefore = NextFreeTlsIndex();
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) cycle();
    int added = 0;
    std::string which = NewHandles(before, added);
    EXPECT_EQ(added, 0) << "new kernel handles:" << which;
    EXPECT_EQ(NextFreeTlsIndex(), tlsBefore);
}

// Loads in which the library throws (here: the dialog cannot be built on a thread without COM,
// and ShowSearch raises) leave nothing behind either; the runtime's exception state lives in
// thread-local storage.
TEST_F(DllBoundary, LoadsWhoseDialogFailsHoldNothingMore) {
    struct FailingLoad {
        static DWORD WINAPI Run(void*) {
            VandrelLibrary library(VANDREL_DLL);
            if (!library.Loaded()) return 1;
            VandrelLibrary::Outcome outcome = library.ShowSearch();
            // The message stays for the thread's GetLastFailure, as the exception carried it.
            return outcome.raised && !outcome.failure.empty() && library.GetLastFailure() == outcome.failure ? 0 : 1;
        }
    };
    auto cycle = [] {
        HANDLE thread = ::CreateThread(nullptr, 0, FailingLoad::Run, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ::WaitForSingleObject(thread, INFINITE);
        DWORD code = 1;
        ::GetExitCodeThread(thread, &code);
        ::CloseHandle(thread);
        ASSERT_EQ(code, 0u) << "ShowSearch did not raise on a thread without COM, or GetLastFailure lost its message";
    };
    cycle();
    std::vector<bool> before = LiveKernelHandles();
    DWORD tlsBefore = NextFreeTlsIndex();
    for (int i = 0; i < 30 && !HasFatalFailure(); ++i) cycle();
    int added = 0;
    std::string which = NewHandles(before, added);
    EXPECT_EQ(added, 0) << "new kernel handles:" << which;
    EXPECT_EQ(NextFreeTlsIndex(), tlsBefore);
}

// Over the test bed's database (scripts/test-postgres.sh runs it with the cluster to stop): the
// dialog shows the server's words when the database is down, and works again once it is up.
TEST_F(DllBoundary, AStoppedDatabaseShowsTheServersWordsAndARunAfterItsRestartWorks) {
    if (!std::getenv("VANDREL_TEST_DATABASE_STOP")) GTEST_SKIP() << "runs in the test bed's database stop phase";
    VandrelLibrary library(VANDREL_DLL);
    ASSERT_TRUE(ControlTestBed("stop"));
    std::vector<std::string> boxes;
    bool cancelled = false;
    {
        // Each step closes an error box, or else cancels the dialog once it is up.
        std::deque<std::function<void()>> steps(12, [&] {
            if (FindErrorBox()) {
                boxes.push_back(DismissErrorBox());
            } else if (!cancelled && FindDialog(host.wnd)) {
                cancelled = true;
                Press(FindDialog(host.wnd), u8"取消");
            }
        });
        TimerScript script(std::move(steps));
        library.ShowSearch();
    }
    bool restarted = ControlTestBed("start");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("Cannot connect to the database ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Pwd=***"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Connection refused"), std::string::npos) << boxes[0];
    ASSERT_TRUE(restarted);

    std::string shown;
    bool boxAfterRestart = false;
    {
        TimerScript script({[&] {
            boxAfterRestart = FindErrorBox() != nullptr;
            HWND dialog = FindDialog(host.wnd);
            shown = SearchBoxText(dialog);
            Press(dialog, u8"確定");
        }});
        EXPECT_EQ(library.ShowSearch().result, -1);
    }
    EXPECT_FALSE(boxAfterRestart);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(library.GetID(), shown);
}
