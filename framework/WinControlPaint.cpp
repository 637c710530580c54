// Painting: the background, the children without windows of their own, and invalidation.
#include "framework/WinControl.h"

void TWinControl::Invalidate() {
    // A window that is not on screen gets painted whole when it is shown; invalidating it now
    // would only be a round trip to the window server (most changes come while a form loads).
    if (handle_ && ::IsWindowVisible(handle_)) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::Update() {
    if (handle_) ::UpdateWindow(handle_);
}

void TWinControl::PaintBackground(HDC dc, const RECT& rect) {
    HBRUSH brush = ::CreateSolidBrush(ResolveColor(color_));
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void TWinControl::PaintBackgroundBehind(HDC dc, const TControl& child) {
    int saved = ::SaveDC(dc);
    ::OffsetViewportOrgEx(dc, -child.Left(), -child.Top(), nullptr);
    RECT client{0, 0, ClientWidth(), ClientHeight()};
    PaintBackground(dc, client);
    ::RestoreDC(dc, saved);
}

void TWinControl::PaintControls(HDC dc) {
    for (TControl* c : controls_) {
        if (c->IsWindowed() || !c->Visible()) continue;
        int saved = ::SaveDC(dc);
        ::SetViewportOrgEx(dc, c->Left(), c->Top(), nullptr);
        ::IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        c->Paint(dc);
        ::RestoreDC(dc, saved);
    }
}

void TWinControl::PaintWindow(HDC dc) {
    RECT client;
    ::GetClientRect(handle_, &client);
    PaintBackground(dc, client);
    Paint(dc);
    PaintControls(dc);
}
