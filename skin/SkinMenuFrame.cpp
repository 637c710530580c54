#include "skin/SkinMenuFrame.h"

#include <commctrl.h>

#include <cstring>

#include "platform/OffscreenBuffer.h"
#include "platform/Win32Handle.h"
#include "skin/SkinPainter.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x4D46;  // any number unique among this window's subclasses

// A DC's state (clipping above all) for a scope.
class SavedDcState {
public:
    explicit SavedDcState(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
    ~SavedDcState() {
        if (saved_) ::RestoreDC(dc_, saved_);
    }
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;

private:
    HDC dc_;
    int saved_;
};

bool IsMenuWindow(HWND wnd) {
    char name[16] = {};
    ::GetClassNameA(wnd, name, sizeof name);
    return std::strcmp(name, "#32768") == 0;
}

RECT Offset(RECT r, int dx, int dy) {
    ::OffsetRect(&r, dx, dy);
    return r;
}

}  // namespace

thread_local SkinMenuFrame* SkinMenuFrame::current_ = nullptr;

SkinMenuFrame::SkinMenuFrame(const SkinPainter& painter, const SkinElement& popup)
    : painter_(painter), popup_(popup), outer_(current_) {
    current_ = this;
    hook_.reset(::SetWindowsHookExA(WH_CBT, HookProcedure, nullptr, ::GetCurrentThreadId()));
}

SkinMenuFrame::~SkinMenuFrame() {
    Unsubclass();
    hook_.reset();
    current_ = outer_;
}

void SkinMenuFrame::RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

// Kept for the menu's caller; closing the menu gets it there soon, and no error box opens in
// the middle of the menu's own loop.
void SkinMenuFrame::Fail() {
    if (!failure_) failure_ = std::current_exception();
    ::EndMenu();
}

// The edge of the hook: no failure leaves it.
LRESULT CALLBACK SkinMenuFrame::HookProcedure(int code, WPARAM wp, LPARAM lp) {
    SkinMenuFrame* self = current_;
    try {
        auto wnd = reinterpret_cast<HWND>(wp);
        if (code == HCBT_CREATEWND && self && !self->wnd_ && IsMenuWindow(wnd)) self->Subclass(wnd);
    } catch (...) {
        if (self) self->Fail();
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// The edge of the subclass: no failure leaves it.
LRESULT CALLBACK SkinMenuFrame::SubclassProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* self = reinterpret_cast<SkinMenuFrame*>(ref);
    try {
        return self->MenuProc(wnd, msg, wp, lp);
    } catch (...) {
        self->Fail();
    }
    return 0;
}

// Without the subclass the menu still works; it keeps the system's border.
void SkinMenuFrame::Subclass(HWND wnd) {
    if (::SetWindowSubclass(wnd, SubclassProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) wnd_ = wnd;
}

void SkinMenuFrame::Unsubclass() {
    if (wnd_) ::RemoveWindowSubclass(wnd_, SubclassProcedure, kSubclassId);
    wnd_ = nullptr;
}

LRESULT SkinMenuFrame::MenuProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_PRINTCLIENT:
            PrintClient(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_NCPAINT:
            if (!HasNonClientArea()) break;
            DrawNonClient(WindowDc::WholeWindow(wnd).get());
            return 0;
        case WM_PRINT: {
            // The system prints its border and sends WM_PRINTCLIENT (ours) for the client.
            LRESULT result = ::DefSubclassProc(wnd, msg, wp, lp);
            if ((lp & PRF_NONCLIENT) && HasNonClientArea()) DrawNonClient(reinterpret_cast<HDC>(wp));
            return result;
        }
        case WM_NCDESTROY:
            Unsubclass();
            break;
        default:
            break;
    }
    return ::DefSubclassProc(wnd, msg, wp, lp);
}

void SkinMenuFrame::Paint() {
    PaintDc paint(wnd_);
    RECT client;
    ::GetClientRect(wnd_, &client);
    OffscreenBuffer buffer(client.right, client.bottom);
    if (!buffer.Dc()) {
        PrintClient(paint.get());
        return;
    }
    PrintClient(buffer.Dc());
    buffer.CopyTo(paint.get());
}

// The system's own picture of the client (its items drawn by the owner), then the frame over
// everything that is not an item.
void SkinMenuFrame::PrintClient(HDC dc) {
    ::DefSubclassProc(wnd_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    PaintAroundItems(dc, WindowOriginInClient());
}

// `windowDc` has the window's top-left at 0, 0; the client area is left as it is.
void SkinMenuFrame::DrawNonClient(HDC windowDc) {
    RECT window;
    ::GetWindowRect(wnd_, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    const POINT origin = WindowOriginInClient();
    RECT client;
    ::GetClientRect(wnd_, &client);
    SavedDcState state(windowDc);
    ::ExcludeClipRect(windowDc, -origin.x, -origin.y, client.right - origin.x, client.bottom - origin.y);
    OffscreenBuffer buffer(width, height);
    if (!buffer.Dc()) {
        PaintAroundItems(windowDc, POINT{0, 0});
        return;
    }
    PaintAroundItems(buffer.Dc(), POINT{0, 0});
    buffer.CopyTo(windowDc);
}

bool SkinMenuFrame::HasNonClientArea() const {
    RECT window, client;
    ::GetWindowRect(wnd_, &window);
    ::GetClientRect(wnd_, &client);
    return client.right != window.right - window.left || client.bottom != window.bottom - window.top;
}

POINT SkinMenuFrame::WindowOriginInClient() const {
    RECT window;
    ::GetWindowRect(wnd_, &window);
    POINT origin{window.left, window.top};
    ::ScreenToClient(wnd_, &origin);
    return origin;
}

// `windowOrigin` is where the window's top-left lies in `dc`. The frame spans the whole window;
// the items (the system reports them in screen coordinates) keep what is drawn there.
void SkinMenuFrame::PaintAroundItems(HDC dc, POINT windowOrigin) const {
    RECT window;
    ::GetWindowRect(wnd_, &window);
    const int dx = windowOrigin.x - window.left, dy = windowOrigin.y - window.top;
    SavedDcState state(dc);
    auto menu = reinterpret_cast<HMENU>(::SendMessageA(wnd_, MN_GETHMENU, 0, 0));
    const int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        RECT item;
        if (!::GetMenuItemRect(wnd_, menu, static_cast<UINT>(i), &item)) continue;
        const RECT at = Offset(item, dx, dy);
        ::ExcludeClipRect(dc, at.left, at.top, at.right, at.bottom);
    }
    const RECT frame = Offset(window, dx, dy);
    const bool filled = painter_.FillBackground(dc, frame, popup_);
    painter_.DrawPart(dc, frame, popup_, "Frame", SkinState::Normal, !filled);
}
