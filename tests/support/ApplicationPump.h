#pragma once
// Handles what the queue holds for a while, as the dialog's own loop would (through the
// application object, so dialog keys and hints are handled as in a real run); never waits
// longer than asked.
#include <windows.h>

#include "framework/Application.h"

inline void Pump(DWORD ms = 40) {
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) Application->HandleMessage(msg);
        ::Sleep(1);
    } while (::GetTickCount() - start < ms);
}
