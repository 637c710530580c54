#pragma once
// Which control a window belongs to. Kept in the process rather than as a window property:
// every message our window procedure receives looks its control up, and under Wine each
// GetProp is a round trip to the window server (about a thousand of them while the dialog
// opens). Windows of several threads may be registered at once, so the map is locked.
#include <windows.h>

#include <unordered_map>

class TWinControl;

class ControlWindowMap {
public:
    static void Add(HWND wnd, TWinControl* control);
    static void Remove(HWND wnd);
    // Null for a window that is not one of our controls (another program's, or already gone).
    static TWinControl* Find(HWND wnd);

private:
    static SRWLOCK lock_;
    static std::unordered_map<HWND, TWinControl*>& Map();
};
