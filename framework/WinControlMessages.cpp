// The messages of a control's window: painting and sizing, focus, keys and characters, the
// mouse on children without windows (with the capture), reflection to child controls, and the
// end of the window.
#include "framework/WinControl.h"

#include <windowsx.h>

#include "framework/ControlWindowMap.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "platform/OffscreenBuffer.h"
#include "platform/Win32Handle.h"

namespace {

// False when the window rectangle is the client area: no border, caption or scroll bar, so
// WM_NCPAINT has nothing for the system to paint.
bool HasNonClientArea(HWND wnd) {
    RECT window, client;
    if (!::GetWindowRect(wnd, &window) || !::GetClientRect(wnd, &client)) return true;
    return window.right - window.left != client.right || window.bottom - window.top != client.bottom;
}

}  // namespace

LRESULT TWinControl::Perform(UINT msg, WPARAM wp, LPARAM lp) { return WndProc(msg, wp, lp); }

LRESULT TWinControl::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
    if (systemProcedure_) return ::CallWindowProcW(systemProcedure_, handle_, msg, wp, lp);
    return ::DefWindowProcA(handle_, msg, wp, lp);
}

LRESULT TWinControl::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, HWND child) {
    if (TWinControl* control = FromHandle(child); control && control != this)
        return control->WndProc(CN_BASE + msg, wp, lp);
    return DefaultHandler(msg, wp, lp);
}

LRESULT TWinControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            if (!systemProcedure_) return 1;
            break;
        case WM_NCPAINT:
            if (!systemProcedure_ && !HasNonClientArea(handle_)) return 0;
            break;
        case WM_PAINT:
            if (!systemProcedure_) {
                PaintDc paint(handle_);
                HDC dc = paint.get();
                RECT client;
                ::GetClientRect(handle_, &client);
                OffscreenBuffer buffer(doubleBuffered_ ? client.right : 0, client.bottom);
                if (buffer.Dc()) {
                    PaintWindow(buffer.Dc());
                    buffer.CopyTo(dc);
                } else {
                    PaintWindow(dc);
                }
                return 0;
            }
            break;
        case WM_SIZE:
            if (!systemProcedure_ && !IsLoading()) AlignControls();
            break;
        case WM_SETFOCUS: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            if (Screen) Screen->SetActiveControl(this);
            if (TCustomForm* form = ParentForm(); form && form != this) form->SetActiveControl(this);
            DoEnter();
            Invalidate();
            return r;
        }
        case WM_KILLFOCUS: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            DoExit();
            Invalidate();
            return r;
        }
        case WM_KEYDOWN:
            if (KeyDown(static_cast<WORD>(wp), ::GetKeyState(VK_SHIFT) < 0)) return 0;
            break;
        case WM_CHAR:
            if (systemProcedure_) return UnicodeCharacter(wp, lp);
            {
                char key = static_cast<char>(wp);
                if (KeyPress(key)) return 0;
                if (key == 0) return 0;
                wp = static_cast<unsigned char>(key);
            }
            break;
        case WM_MOUSEWHEEL:
            MouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!systemProcedure_) {
                int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
                if (TControl* c = ControlAtPos(x, y)) {
                    mouseControl_ = c;
                    ::SetCapture(handle_);
                    c->MouseDown(1, x - c->Left(), y - c->Top());
                    return 0;
                }
            }
            break;
        case WM_LBUTTONUP:
            if (mouseControl_) {
                TControl* c = mouseControl_;
                mouseControl_ = nullptr;
                ::ReleaseCapture();
                int x = GET_X_LPARAM(lp) - c->Left(), y = GET_Y_LPARAM(lp) - c->Top();
                c->MouseUp(1, x, y);
                if (x >= 0 && y >= 0 && x < c->Width() && y < c->Height() && c->Enabled()) c->Click();
                return 0;
            }
            break;
        case WM_COMMAND:
            if (lp) return ReflectToChild(msg, wp, lp, reinterpret_cast<HWND>(lp));
            break;
        case WM_NOTIFY:
            return ReflectToChild(msg, wp, lp, reinterpret_cast<NMHDR*>(lp)->hwndFrom);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return ReflectToChild(msg, wp, lp, reinterpret_cast<HWND>(lp));
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORSTATIC:
            return DefaultHandler(msg - CN_BASE, wp, lp);
        case WM_NCDESTROY: {
            LRESULT r = DefaultHandler(msg, wp, lp);
            if (systemProcedure_)
                ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProcedure_));
            ControlWindowMap::Remove(handle_);
            handle_ = nullptr;
            systemProcedure_ = nullptr;
            return r;
        }
        default:
            break;
    }
    return DefaultHandler(msg, wp, lp);
}

// A character for a system control arrives in UTF-16. The key filters see it as the ANSI
// character it is, or by its first byte when it takes two (every filter of ours refuses all
// but a few ASCII keys); a character a filter leaves alone goes on exactly as typed.
LRESULT TWinControl::UnicodeCharacter(WPARAM wp, LPARAM lp) {
    const auto typed = static_cast<wchar_t>(wp);
    char key = static_cast<char>(typed);
    if (typed >= 0x80) {
        char bytes[2] = {'?', 0};
        ::WideCharToMultiByte(CP_ACP, 0, &typed, 1, bytes, sizeof bytes, nullptr, nullptr);
        key = bytes[0];
    }
    const char before = key;
    if (KeyPress(key)) return 0;
    if (key == 0) return 0;
    if (key != before) {  // the filter put another key in its place
        wchar_t replacement = 0;
        ::MultiByteToWideChar(CP_ACP, 0, &key, 1, &replacement, 1);
        wp = replacement;
    }
    return DefaultHandler(WM_CHAR, wp, lp);
}
