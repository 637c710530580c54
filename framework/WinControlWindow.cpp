// A control's window: the own window class, creation (our class or a subclassed system one),
// sibling order, destruction, and the two window procedures with their failure edge.
#include "framework/WinControl.h"

#include <algorithm>

#include "framework/Application.h"
#include "framework/ControlWindowMap.h"
#include "framework/Screen.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Module.h"

namespace {

const char kWindowClassName[] = "VandrelControl";

bool registered = false;

void RegisterOwnWindowClass() {
    if (registered) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TWinControl::WindowProcedure;
    wc.hInstance = ThisModule();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClassName;
    ::RegisterClassExA(&wc);
    registered = true;
}

}  // namespace

void UnregisterControlWindowClass() {
    // A library that is unloaded and loaded again must not leave a class behind whose
    // procedure points into the old image.
    if (registered) ::UnregisterClassA(kWindowClassName, ThisModule());
    registered = false;
}

HWND TWinControl::Handle() {
    if (!handle_) {
        if (Parent()) Parent()->Handle();  // a child window needs its parent's first
        if (!handle_) CreateHandle();
    }
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.x = left_;
    params.y = top_;
    params.width = width_;
    params.height = height_;
    if (Visible()) params.style |= WS_VISIBLE;
    if (!Enabled()) params.style |= WS_DISABLED;
    if (tabStop_) params.style |= WS_TABSTOP;
    params.parent = Parent() ? Parent()->Handle() : nullptr;
}

void TWinControl::CreateHandle() {
    TCreateParams params;
    CreateParams(params);
    const char* cls = params.windowClass.empty() ? kWindowClassName : params.windowClass.c_str();
    if (params.windowClass.empty()) RegisterOwnWindowClass();
    // A window of our own class carries its control in lpCreateParams, which WindowProcedure
    // takes at WM_NCCREATE.
    // A system control (an edit, a button) is a Unicode window: a typed Chinese character
    // then reaches it whole, whatever code page the keyboard layout has; an ANSI edit gets
    // such a character as two bytes and, under some systems, makes two unreadable ones of
    // them. Its text still comes and goes in the ANSI code page through the A functions.
    HWND wnd = params.windowClass.empty()
                   ? ::CreateWindowExA(params.exStyle, cls, text_.c_str(), params.style, params.x, params.y,
                                       params.width, params.height, params.parent, nullptr, ThisModule(), this)
                   : ::CreateWindowExW(params.exStyle, WideFromAnsi(cls).c_str(), WideFromAnsi(text_).c_str(),
                                       params.style, params.x, params.y, params.width, params.height, params.parent,
                                       nullptr, ThisModule(), nullptr);
    if (!wnd) throw Exception("Error creating window of " + Name());
    if (!handle_) {  // a system class: subclass it now
        handle_ = wnd;
        ControlWindowMap::Add(wnd, this);
        systemProcedure_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SystemWindowProcedure)));
    }
    PlaceInSiblingOrder();
    CreateWnd();
}

void TWinControl::CreateWnd() {
    ApplyFont();
    CreateChildHandles();
    if (!IsLoading()) AlignControls();
}

void TWinControl::CreateChildHandles() {
    // A hidden child (a page not shown, a scroll bar not needed) gets its window when it is
    // first shown: dozens of windows fewer while a dialog opens. The others are created in
    // insertion order; a new child window goes below its siblings, so the Z order comes out as
    // insertion order, first on top, without reordering.
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) w->Handle();
}

// A child whose window is made after its siblings' (it was hidden until now) went to the
// bottom; it moves up to just below the sibling inserted before it.
void TWinControl::PlaceInSiblingOrder() {
    TWinControl* parent = Parent();
    if (!parent || !handle_) return;
    const auto& siblings = parent->controls_;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    bool laterHasWindow = std::any_of(self + 1, siblings.end(), [](TControl* c) {
        auto* w = dynamic_cast<TWinControl*>(c);
        return w && w->handle_;
    });
    if (!laterHasWindow) return;
    HWND after = HWND_TOP;
    for (auto it = siblings.begin(); it != self; ++it)
        if (auto* w = dynamic_cast<TWinControl*>(*it); w && w->handle_) after = w->handle_;
    ::SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    for (TWinControl* child : tabList_) child->DestroyHandle();
    HWND wnd = handle_;
    if (Screen && Screen->ActiveControl() == this) Screen->SetActiveControl(nullptr);
    ::DestroyWindow(wnd);
    if (handle_) {  // WM_NCDESTROY did not come through our procedure (subclass removed)
        ControlWindowMap::Remove(wnd);
        handle_ = nullptr;
    }
}

// The failure edge of both window procedures: nothing thrown goes back into the system.
LRESULT TWinControl::GuardedWndProc(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    try {
        return WndProc(msg, wp, lp);
    } catch (const std::exception& e) {
        Application->HandleException(e);
    } catch (...) {
        Application->HandleException(Exception("Unknown failure"));
    }
    return 0;
}

LRESULT CALLBACK TWinControl::SystemWindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TWinControl* control = FromHandle(wnd);
    return control ? control->GuardedWndProc(msg, wp, lp) : ::DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    TWinControl* control = FromHandle(wnd);
    if (!control && msg == WM_NCCREATE) {
        // The first message that knows its control (CreateHandle passed it); anything sent
        // before it (WM_GETMINMAXINFO) gets the default handling.
        control = static_cast<TWinControl*>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams);
        if (control && !control->handle_) {
            control->handle_ = wnd;
            ControlWindowMap::Add(wnd, control);
        }
    }
    return control ? control->GuardedWndProc(msg, wp, lp) : ::DefWindowProcA(wnd, msg, wp, lp);
}
