#pragma once
// The demo host's minimize and close buttons, drawn plainly (edges and lines) in its caption.
// The system's own caption buttons are glyphs of the Marlett font; a Wine prefix without that
// font shows them as the letters "0 1 r". A window that uses this class is created without
// WS_SYSMENU (so the system draws no buttons) and hands its messages to Handle() first.
#include <windows.h>

class CaptionButtons {
public:
    // The window style to create the window with: a caption, a thin frame and no system menu.
    static constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION;

    // The window whose caption gets the buttons; until then Handle() takes nothing.
    void Attach(HWND window) { window_ = window; }

    // Handles the non-client messages the buttons need; returns true with `result` set when
    // the message was taken (the window procedure then returns `result`).
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // Each button's rectangle in window coordinates.
    RECT CloseRect() const;
    RECT MinimizeRect() const;

private:
    RECT CaptionRect() const;
    void Paint() const;
    LRESULT HitTest(LPARAM screenPoint) const;

    HWND window_ = nullptr;
};
