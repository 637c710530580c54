/*
 * Shows a failure in a system message box while the thread's other windows are held disabled, then
 * hands activation back.
 */
#include "framework/ErrorBox.h"

#include <windows.h>

#include "framework/ThreadWindows.h"

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

void ShowErrorBox(const std::string& message, const std::string& caption) {
    HWND active = ::GetActiveWindow();
    TThreadWindowsDisabler disabled;
    ::MessageBoxA(nullptr, ErrorBoxText(message).c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
    // The windows are enabled first, because activating one that is still disabled would leave it
    // without input.
    disabled.Restore();
    if (active && ::IsWindow(active)) ::SetActiveWindow(active);
}
