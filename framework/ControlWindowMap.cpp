/*
 * Keeps one process-wide table from window to control, locked exclusively for adding and erasing
 * but shared for lookups, so that several threads can search at once.
 */
#include "framework/ControlWindowMap.h"

SRWLOCK ControlWindowMap::lock_ = SRWLOCK_INIT;

std::unordered_map<HWND, TWinControl*>& ControlWindowMap::Map() {
    static std::unordered_map<HWND, TWinControl*> map;
    return map;
}

void ControlWindowMap::Add(HWND wnd, TWinControl* control) {
    ::AcquireSRWLockExclusive(&lock_);
    // A window handle that is added again gets the new control in place of the old.
    Map()[wnd] = control;
    ::ReleaseSRWLockExclusive(&lock_);
}

void ControlWindowMap::Remove(HWND wnd) {
    ::AcquireSRWLockExclusive(&lock_);
    Map().erase(wnd);
    ::ReleaseSRWLockExclusive(&lock_);
}

TWinControl* ControlWindowMap::Find(HWND wnd) {
    ::AcquireSRWLockShared(&lock_);
    auto& map = Map();
    auto it = map.find(wnd);
    TWinControl* control = it == map.end() ? nullptr : it->second;
    ::ReleaseSRWLockShared(&lock_);
    return control;
}
