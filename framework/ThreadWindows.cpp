/*
 * Collects the thread's usable windows first and disables them afterwards, so windows that were
 * already disabled are not enabled by the restore.
 */
#include "framework/ThreadWindows.h"

namespace {
BOOL CALLBACK CollectWindow(HWND wnd, LPARAM data) {
    if (::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd))
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(wnd);
    return TRUE;
}
}  // namespace

TThreadWindowsDisabler::TThreadWindowsDisabler() {
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows_));
    for (HWND wnd : windows_) ::EnableWindow(wnd, FALSE);
}

void TThreadWindowsDisabler::Restore() {
    // The destructor calls this too; the flag keeps a second call from enabling windows that were
    // disabled again since.
    if (restored_) return;
    restored_ = true;
    for (HWND wnd : windows_)
        if (::IsWindow(wnd)) ::EnableWindow(wnd, TRUE);
}
