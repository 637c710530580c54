#pragma once
// A host's own top-level window, to see what a modal run does to the thread's other windows.
#include <windows.h>

class HostWindow {
public:
    HostWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "VandrelTestHost";
        ::RegisterClassA(&wc);  // fails harmlessly once the class exists
        wnd = ::CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ::SetActiveWindow(wnd);
    }
    ~HostWindow() { ::DestroyWindow(wnd); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND wnd;
};
