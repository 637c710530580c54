#pragma once
// Disables every visible, enabled top-level window of the calling thread and, later, enables
// again those that still exist: what a modal run and the error box do to the rest of the
// thread's windows.
#include <windows.h>
#include <vector>

class TThreadWindowsDisabler {
public:
    TThreadWindowsDisabler();
    ~TThreadWindowsDisabler() { Restore(); }
    TThreadWindowsDisabler(const TThreadWindowsDisabler&) = delete;
    TThreadWindowsDisabler& operator=(const TThreadWindowsDisabler&) = delete;
    void Restore();
    const std::vector<HWND>& Windows() const { return windows_; }

private:
    std::vector<HWND> windows_;
    bool restored_ = false;
};
