/*
 * Works out a title from the host executable's name, shows caught failures in an error box under
 * that title, and handles queue messages one at a time. HandleMessage offers a message to
 * IsNavigationKey first. A Tab that moves the focus ends there and is neither translated nor
 * dispatched.
 */
#include "framework/Application.h"

#include "framework/ErrorBox.h"
#include "framework/Form.h"
#include "framework/WinControl.h"
#include "platform/Exception.h"

TApplication* Application = nullptr;

TApplication::TApplication() {
    char path[MAX_PATH * 2] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path - 1);
    title_ = TitleFromExePath(path);
}

std::string TApplication::TitleFromExePath(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first dot ends the name, not the last: "C:\Bin\HOST.v2.EXE" becomes "HOST" here and
    // "Host" below.
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    if (name.size() > 1) {
        // CharLowerBuff knows the code page, so double-byte characters stay whole.
        std::string rest = name.substr(1);
        if (::IsDBCSLeadByte(static_cast<BYTE>(name[0])) && name.size() > 2) {
            rest = name.substr(2);
            ::CharLowerBuffA(rest.data(), static_cast<DWORD>(rest.size()));
            return name.substr(0, 2) + rest;
        }
        ::CharLowerBuffA(rest.data(), static_cast<DWORD>(rest.size()));
        return name.substr(0, 1) + rest;
    }
    return name;
}

void TApplication::ShowException(const std::string& message) { ShowErrorBox(message, title_); }

void TApplication::HandleException(const std::exception& e) noexcept {
    // An exception leaving a noexcept function ends the process, so a failure while showing the
    // box is swallowed.
    try {
        ShowException(e.what());
    } catch (...) {
    }
}

bool TApplication::IsNavigationKey(MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
    TWinControl* control = TWinControl::FindControl(msg.hwnd);
    if (!control || control->WantsTabKey()) return false;
    TCustomForm* form = control->ParentForm();
    if (!form) return false;
    // A form is not its own starting point, so null is passed for it. GetKeyState is negative
    // while Shift is down, which makes the second argument false.
    form->SelectNext(control == form ? nullptr : control, ::GetKeyState(VK_SHIFT) >= 0);
    return true;
}

void TApplication::HandleMessage(MSG& msg) {
    try {
        if (IsNavigationKey(msg)) return;
    } catch (const std::exception& e) {
        HandleException(e);
        return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
}
