// A small point-of-sale-like host for Vandrel.dll: a button that opens the product lookup and
// a field that shows what GetID returned (or that the lookup was cancelled).
//
//   DemoHost.exe                      the window, for a person
//   DemoHost.exe --console            one lookup; prints "result=<n> id=<text>" or "failure=<message>"
//   DemoHost.exe --screenshot FILE    one lookup without a person: once the dialog has painted,
//                                     saves the screen as a PNG, ends the dialog with Cancel, exits 0
//   DemoHost.exe --screenshot-pages PREFIX   the same for each page of the dialog: PREFIX-1.png,
//                                     PREFIX-2.png
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "host/CaptionButtons.h"
#include "host/ScreenCapture.h"
#include "host/VandrelLibrary.h"

namespace {

constexpr int kSearchButtonId = 100;
constexpr UINT_PTR kScreenshotTimer = 1;

struct HostState {
    VandrelLibrary* library = nullptr;
    HWND window = nullptr;
    HWND resultField = nullptr;
    CaptionButtons captionButtons;
    std::string screenshotPath;
    bool everyPage = false;  // screenshotPath is then a prefix
    bool screenshotFailed = false;
} host;

std::wstring WideFromAnsi(const std::string& text) {
    int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring DescribeOutcome(const VandrelLibrary::Outcome& outcome, const std::string& id) {
    if (outcome.raised) return L"查詢無法開啟: " + WideFromAnsi(outcome.failure);
    if (outcome.result == 0) return L"已取消";
    if (id.empty()) return L"已確定 (沒有商品)";
    return L"商品編號: " + WideFromAnsi(id);
}

// The dialog is the one visible, enabled top-level window of this thread while it runs.
BOOL CALLBACK FindDialog(HWND wnd, LPARAM found) {
    if (wnd != host.window && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd)) {
        *reinterpret_cast<HWND*>(found) = wnd;
        return FALSE;
    }
    return TRUE;
}

void SaveDialogPicture(HWND dialog, const std::string& path) {
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    ::Sleep(200);
    try {
        SaveScreenAsPng(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshot failed: %s\n", e.what());
        host.screenshotFailed = true;
    }
}

struct PageSearch { std::wstring caption; HWND page = nullptr; };

BOOL CALLBACK FindPage(HWND wnd, LPARAM data) {
    auto* search = reinterpret_cast<PageSearch*>(data);
    wchar_t text[64] = {};
    ::GetWindowTextW(wnd, text, 64);
    if (search->caption == text) {
        search->page = wnd;
        return FALSE;
    }
    return TRUE;
}

// The page control answers the tab control's selection message. It is found through its first
// page, the one shown when the dialog opens (a page not shown yet has no window).
bool ShowPage(HWND dialog, int index) {
    PageSearch search{L"快速查詢"};
    ::EnumChildWindows(dialog, FindPage, reinterpret_cast<LPARAM>(&search));
    if (!search.page) return false;
    return ::SendMessageW(::GetParent(search.page), TCM_SETCURSEL, static_cast<WPARAM>(index), 0) >= 0;
}

void CALLBACK TakeScreenshot(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;  // not shown yet: try again at the next tick
    ::KillTimer(nullptr, id);
    if (!host.everyPage) {
        SaveDialogPicture(dialog, host.screenshotPath);
    } else {
        SaveDialogPicture(dialog, host.screenshotPath + "-1.png");
        if (ShowPage(dialog, 1)) SaveDialogPicture(dialog, host.screenshotPath + "-2.png");
        else host.screenshotFailed = true;
        ShowPage(dialog, 0);
    }
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
}

void RunLookup() {
    if (!host.screenshotPath.empty()) ::SetTimer(nullptr, kScreenshotTimer, 700, TakeScreenshot);
    VandrelLibrary::Outcome outcome = host.library->ShowSearch();
    std::string id = host.library->GetID();
    ::SetWindowTextW(host.resultField, DescribeOutcome(outcome, id).c_str());
}

LRESULT CALLBACK HostProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT handled = 0;
    if (host.captionButtons.Handle(msg, wp, lp, handled)) return handled;
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == kSearchButtonId) RunLookup();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(wnd, msg, wp, lp);
    }
}

void CreateHostWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProcedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"VandrelDemoHost";
    ::RegisterClassW(&wc);
    host.window = ::CreateWindowExW(0, wc.lpszClassName, L"Vandrel 示範收銀台", CaptionButtons::kWindowStyle, 40, 40,
                                    420, 150, nullptr, nullptr, wc.hInstance, nullptr);
    host.captionButtons.Attach(host.window);
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"查詢商品...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                    16, 16, 120, 28, host.window, reinterpret_cast<HMENU>(kSearchButtonId),
                                    wc.hInstance, nullptr);
    host.resultField = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY |
                                         ES_AUTOHSCROLL, 16, 60, 370, 24, host.window, nullptr, wc.hInstance, nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::SendMessageW(host.resultField, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::ShowWindow(host.window, SW_SHOW);
    ::UpdateWindow(host.window);
}

int RunConsole() {
    VandrelLibrary::Outcome outcome = host.library->ShowSearch();
    if (outcome.raised) {
        std::printf("failure=%s\n", outcome.failure.c_str());
        return 2;
    }
    std::printf("result=%d id=%s\n", static_cast<int>(outcome.result), host.library->GetID().c_str());
    return 0;
}

int RunWindow(bool unattended) {
    CreateHostWindow();
    if (unattended) {
        RunLookup();
        return host.screenshotFailed ? 1 : 0;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool console = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--console") console = true;
        else if (arg == "--screenshot" && i + 1 < argc) host.screenshotPath = argv[++i];
        else if (arg == "--screenshot-pages" && i + 1 < argc) {
            host.screenshotPath = argv[++i];
            host.everyPage = true;
        }
        else {
            std::fprintf(stderr, "usage: DemoHost [--console | --screenshot FILE | --screenshot-pages PREFIX]\n");
            return 64;
        }
    }
    // A host initialises COM on the thread that calls ShowSearch; the library never does.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    VandrelLibrary library("Vandrel.dll");
    if (!library.Loaded()) {
        std::fprintf(stderr, "cannot load Vandrel.dll (error %lu)\n", ::GetLastError());
        ::CoUninitialize();
        return 3;
    }
    host.library = &library;
    int status = console ? RunConsole() : RunWindow(!host.screenshotPath.empty());
    host.library = nullptr;
    ::CoUninitialize();
    return status;
}
