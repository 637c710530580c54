/*
 * Gives a benchmark the window, time limit and message pumping it needs around a modal dialog. The
 * limit and the pump meet in WM_QUIT: the timer callback posts it, and a drain that finds it stops
 * early.
 */
#include "tools/dialogbench/BenchHost.h"

namespace {

constexpr char kHostClass[] = "DialogBenchHost";

}  // namespace

BenchHostWindow::BenchHostWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kHostClass;
    ::RegisterClassA(&wc);
    wnd_ = ::CreateWindowExA(0, kHostClass, "dialogbench host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 240, 120,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ::SetActiveWindow(wnd_);
}

BenchHostWindow::~BenchHostWindow() {
    if (wnd_) ::DestroyWindow(wnd_);
}

CycleWatchdog::CycleWatchdog(UINT milliseconds) {
    // Static, since a timer callback gets no object pointer; cleared here so an earlier timeout
    // doesn't count against this cycle.
    fired_ = false;
    timer_ = ::SetTimer(nullptr, 0, milliseconds, Fire);
}

CycleWatchdog::~CycleWatchdog() { ::KillTimer(nullptr, timer_); }

void CALLBACK CycleWatchdog::Fire(HWND, UINT, UINT_PTR, DWORD) {
    fired_ = true;
    ::PostQuitMessage(0);
}

std::string BesideThisProgram(const char* fileName) {
    char self[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, n);
    size_t slash = path.find_last_of("\\/");
    path.resize(slash == std::string::npos ? 0 : slash + 1);
    return path + fileName;
}

std::string LibraryPath(int argc, char** argv, int& nextArg) {
    // Advances nextArg only when a path is taken, so option parsing resumes at the right argument.
    if (nextArg < argc && argv[nextArg][0] != '-') return argv[nextArg++];
    return BesideThisProgram("Vandrel.dll");
}

bool DrainMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageA has already removed the quit message, so it is posted again with its exit
        // code.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return true;
}
