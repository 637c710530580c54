/*
 * Draws a minimize and a close button over a window's caption and turns presses on them into
 * system commands. Handle() is the entry for window messages: it paints after the system has drawn
 * the caption, answers hit tests, and acts on the hit code that comes back with a press. Painting
 * and hit testing take their rectangles from the same functions, so the drawn and the clickable
 * areas agree. Nothing is cached; the rectangles are measured anew from the window on each use.
 */
#include "host/CaptionButtons.h"

namespace {

void DrawButton(HDC dc, RECT box, bool close) {
    ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH);
    int size = box.bottom - box.top;
    // The inset grows with the height: a box 19 high gets 19 / 4 + 1 = 5, and strokes two lines
    // thick.
    int inset = size / 4 + 1;
    int weight = size >= 16 ? 2 : 1;
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = ::SelectObject(dc, pen);
    // Lines one pixel wide, side by side for weight: wide pens draw diagonals unevenly.
    for (int d = 0; d < weight; ++d) {
        // LineTo leaves out its end point. The second diagonal therefore starts and ends one pixel
        // further left, so that both cover the same columns.
        if (close) {
            ::MoveToEx(dc, box.left + inset + d, box.top + inset, nullptr);
            ::LineTo(dc, box.right - inset + d, box.bottom - inset);
            ::MoveToEx(dc, box.right - inset - 1 + d, box.top + inset, nullptr);
            ::LineTo(dc, box.left + inset - 1 + d, box.bottom - inset);
        } else {
            ::MoveToEx(dc, box.left + inset, box.bottom - inset - 1 - d, nullptr);
            ::LineTo(dc, box.right - inset, box.bottom - inset - 1 - d);
        }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

}  // namespace

RECT CaptionButtons::CaptionRect() const {
    // The frame and caption the system gives this style, measured the system's way.
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(window_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(window_, GWL_EXSTYLE)));
    RECT window;
    ::GetWindowRect(window_, &window);
    // Around an empty client area the frame's left and top come out negative: -3 and -26 give a
    // border of 3 and a caption from 3 down to 26.
    int border = -frame.left;
    return RECT{border, border, (window.right - window.left) - border, -frame.top};
}

RECT CaptionButtons::CloseRect() const {
    RECT caption = CaptionRect();
    int size = (caption.bottom - caption.top) - 4;
    // Two pixels wider than high. With the caption from 3 to 26 and its right edge at 417, size is
    // 19 and the button spans 394 to 415 across, 5 to 24 down.
    return RECT{caption.right - 2 - size - 2, caption.top + 2, caption.right - 2, caption.top + 2 + size};
}

RECT CaptionButtons::MinimizeRect() const {
    RECT close = CloseRect();
    int width = close.right - close.left;
    return RECT{close.left - 2 - width, close.top, close.left - 2, close.bottom};
}

void CaptionButtons::Paint() const {
    // A window DC reaches the caption and has its origin at the window's corner, which matches the
    // rectangles' coordinates.
    HDC dc = ::GetWindowDC(window_);
    if (!dc) return;
    DrawButton(dc, MinimizeRect(), false);
    DrawButton(dc, CloseRect(), true);
    ::ReleaseDC(window_, dc);
}

LRESULT CaptionButtons::HitTest(LPARAM screenPoint) const {
    RECT window;
    ::GetWindowRect(window_, &window);
    // The casts to short keep the sign: on a monitor left of the primary one, x may be 0xFFF6,
    // which means -10.
    POINT at{static_cast<short>(LOWORD(screenPoint)) - window.left, static_cast<short>(HIWORD(screenPoint)) - window.top};
    RECT close = CloseRect();
    RECT minimize = MinimizeRect();
    if (::PtInRect(&close, at)) return HTCLOSE;
    if (::PtInRect(&minimize, at)) return HTMINBUTTON;
    return HTNOWHERE;
}

bool CaptionButtons::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (!window_) return false;
    switch (msg) {
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_SETTEXT:
            // The system repaints the caption first; the buttons go on top of it.
            result = ::DefWindowProcW(window_, msg, wp, lp);
            Paint();
            return true;
        case WM_NCHITTEST: {
            LRESULT hit = HitTest(lp);
            // Not on a button: the caller goes on with its usual handling, so the rest of the
            // caption still works.
            if (hit == HTNOWHERE) return false;
            result = hit;
            return true;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            // Taken here, not by the system, which would draw its own pressed button.
            if (wp == HTCLOSE) ::PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (wp == HTMINBUTTON) ::PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            else return false;
            result = 0;
            return true;
        default:
            return false;
    }
}
