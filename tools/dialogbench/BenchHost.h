#pragma once
// What both dialogbench programs need of a host: a host window for the dialog to disable, the
// library's path, a millisecond clock, a watchdog for a cycle that never ends, and a way to
// let the queue drain between cycles.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "tools/dialogbench/BenchClock.h"

// A visible top-level window, as a point-of-sale host has while it calls ShowSearch.
class BenchHostWindow {
public:
    BenchHostWindow();
    ~BenchHostWindow();
    BenchHostWindow(const BenchHostWindow&) = delete;
    BenchHostWindow& operator=(const BenchHostWindow&) = delete;
    HWND Handle() const { return wnd_; }

private:
    HWND wnd_ = nullptr;
};

// COM on this thread for the lifetime of the object, apartment-threaded as a host does it.
class ComApartment {
public:
    ComApartment() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() { if (ok_) ::CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

// Ends a ShowSearch that no step could end (the dialog never appeared or never painted) by
// posting WM_QUIT, which the modal run answers with Cancel.
class CycleWatchdog {
public:
    explicit CycleWatchdog(UINT milliseconds);
    ~CycleWatchdog();
    CycleWatchdog(const CycleWatchdog&) = delete;
    CycleWatchdog& operator=(const CycleWatchdog&) = delete;
    static bool Fired() { return fired_; }

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD);
    static inline bool fired_ = false;
    UINT_PTR timer_ = 0;
};

// A repeating thread timer running `Step` until the object goes.
class StepTimer {
public:
    StepTimer(UINT milliseconds, TIMERPROC step) : timer_(::SetTimer(nullptr, 0, milliseconds, step)) {}
    ~StepTimer() { ::KillTimer(nullptr, timer_); }
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

private:
    UINT_PTR timer_;
};

// Vandrel.dll named on the command line, else the one beside this program.
std::string LibraryPath(int argc, char** argv, int& nextArg);
std::string BesideThisProgram(const char* fileName);


// Dispatches what the thread's queue still holds. A WM_QUIT stays in the queue for the caller:
// false then.
bool DrainMessages();
