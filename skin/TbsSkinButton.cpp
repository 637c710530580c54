/*
 * A push button that turns mouse and keyboard messages into a drawing state and a click. Three
 * flags carry it: a mouse press in progress, the pointer being over the button, and the space bar
 * being held. The handlers change them and ask for a repaint, and State reduces them to the face
 * that Paint draws, skinned or plain. A click comes on release: of the mouse over the button, or
 * of the space bar.
 */
#include "skin/TbsSkinButton.h"

#include <windowsx.h>

#include "skin/SkinControlPainter.h"

TbsSkinButton::TbsSkinButton(TComponent* owner) : TbsSkinControl(owner, "button") {
    tabStop_ = true;
    width_ = 75;
    height_ = 25;
}

SkinState TbsSkinButton::State() const {
    // A mouse press dragged off the button pops up again, while the space bar holds it down
    // wherever the pointer is.
    bool down = (pressed_ && pointerIn_) || spaceDown_;
    return DrawState(down, pointerIn_);
}

void TbsSkinButton::PaintBackground(HDC dc, const RECT& rect) {
    // The face's rounded corners show what lies behind the button.
    if (Parent()) Parent()->PaintBackgroundBehind(dc, *this);
}

void TbsSkinButton::Paint(HDC dc) {
    RECT r;
    ::GetClientRect(handle_, &r);
    const SkinPainter* painter = Painter();
    const SkinElement* button = Element();
    // Without a painter or the skin's element for this button, the system's colours and edges are
    // used.
    if (painter && button) SkinControlPainter(*painter).DrawButton(dc, r, *button, Caption(), State());
    else PaintPlain(dc, r, State());
}

void TbsSkinButton::PaintPlain(HDC dc, const RECT& r, SkinState state) {
    TWinControl::PaintBackground(dc, r);
    RECT edge = r;
    ::DrawEdge(dc, &edge, state == SkinState::Down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    HGDIOBJ old = ::SelectObject(dc, Font().Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(state == SkinState::Disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = r;
    std::string caption = Caption();
    ::DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    ::SelectObject(dc, old);
    if (state == SkinState::Focused) {
        RECT focus = r;
        ::InflateRect(&focus, -4, -4);
        ::DrawFocusRect(dc, &focus);
    }
}

// The far edges are outside: at the initial width of 75, x runs from 0 to 74.
bool TbsSkinButton::Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

// Asks for WM_MOUSELEAVE so the hot face goes when the pointer leaves.
void TbsSkinButton::Track() {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, handle_, 0};
    ::TrackMouseEvent(&track);
}

void TbsSkinButton::MouseDownAt() {
    if (!Enabled()) return;
    if (CanFocus() && !Focused()) SetFocus();
    pressed_ = true;
    pointerIn_ = true;
    ::SetCapture(handle_);
    Invalidate();
}

void TbsSkinButton::MouseMoveAt(int x, int y) {
    bool in = Inside(x, y);
    // A leave request lasts for one WM_MOUSELEAVE, so it is renewed on each entry. During a press
    // the capture reports the moves instead, and MouseUpAt asks again afterwards.
    if (in && !pointerIn_ && !pressed_) Track();
    if (in != pointerIn_) {
        pointerIn_ = in;
        Invalidate();
    }
}

void TbsSkinButton::MouseUpAt(int x, int y) {
    if (!pressed_) return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; the handler then finds
    // no press to cancel.
    pressed_ = false;
    ::ReleaseCapture();
    pointerIn_ = Inside(x, y);
    if (pointerIn_) Track();
    Invalidate();
    // Last, so the flags are settled before the click's own code runs.
    if (pointerIn_) Click();
}

bool TbsSkinButton::KeyDown(WORD key, bool shift) {
    if (key != VK_SPACE || !Enabled()) return false;
    // Holding the key repeats the message; only the first one changes anything.
    if (!spaceDown_) {
        spaceDown_ = true;
        Invalidate();
    }
    return true;
}

void TbsSkinButton::KeyUp(WORD key) {
    if (key != VK_SPACE || !spaceDown_) return;
    spaceDown_ = false;
    Invalidate();
    Click();
}

LRESULT TbsSkinButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and is treated as a press, so
        // both count.
        case WM_LBUTTONDBLCLK:
            MouseDownAt();
            return 0;
        case WM_MOUSEMOVE:
            MouseMoveAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return 0;
        case WM_LBUTTONUP:
            MouseUpAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return 0;
        case WM_MOUSELEAVE:
            if (!pressed_ && pointerIn_) {
                pointerIn_ = false;
                Invalidate();
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (pressed_ && reinterpret_cast<HWND>(lp) != handle_) {
                pressed_ = false;
                Invalidate();
            }
            break;
        case WM_KEYUP:
            KeyUp(static_cast<WORD>(wp));
            break;
        case WM_KILLFOCUS:
            // With the flag gone, letting go of the space bar after the focus has moved does not
            // click.
            spaceDown_ = false;
            break;
        case WM_ENABLE:
            // A press begun before the button was enabled or disabled is dropped, so its release
            // does not click.
            pressed_ = spaceDown_ = false;
            Invalidate();
            break;
        default:
            break;
    }
    return TbsSkinControl::WndProc(msg, wp, lp);
}
