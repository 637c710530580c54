// The demo host's own caption buttons: the system draws none (its glyphs need a font a Wine
// prefix may lack), ours answer the mouse as the system's would.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/CaptionButtons.h"

namespace {

// At file scope because the window procedure is a plain function and has no other way to reach
// them.
CaptionButtons buttons;
UINT closeRequests = 0;

// The buttons see each message first, and what they handle goes no further. WM_CLOSE is counted
// and swallowed, since DefWindowProc would destroy the window while the test still needs it.
LRESULT CALLBACK Procedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT handled = 0;
    if (buttons.Handle(msg, wp, lp, handled)) return handled;
    if (msg == WM_CLOSE) {
        ++closeRequests;
        return 0;
    }
    return ::DefWindowProcW(wnd, msg, wp, lp);
}

// The button rectangles are measured from the window's corner, while the mouse messages carry
// screen coordinates. With the window at x = 30, a rectangle from 380 to 400 gives 30 + 390 = 420.
LPARAM ScreenPointOf(HWND wnd, const RECT& inWindow) {
    RECT window;
    ::GetWindowRect(wnd, &window);
    return MAKELPARAM(window.left + (inWindow.left + inWindow.right) / 2, window.top + (inWindow.top + inWindow.bottom) / 2);
}

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

TEST(CaptionButtons, SitInTheCaptionAndCloseAndMinimizeTheWindow) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CaptionButtonsTest";
    ASSERT_NE(::RegisterClassW(&wc), 0);
    HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"till", CaptionButtons::kWindowStyle, 30, 30, 420, 150,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(wnd, nullptr);
    // Creating the window has already sent messages through Procedure, so Handle must cope with
    // calls made before Attach.
    buttons.Attach(wnd);
    ::ShowWindow(wnd, SW_SHOW);
    Pump();
    EXPECT_EQ(::GetWindowLongW(wnd, GWL_STYLE) & WS_SYSMENU, 0) << "the system would draw its own buttons";

    // Both inside the caption bar, close rightmost, neither overlapping the other.
    RECT client;
    ::GetClientRect(wnd, &client);
    // The client area's top in screen coordinates; less window.top it is the height of frame and
    // caption together, the limit for the buttons' lower edge.
    POINT clientTop{0, 0};
    ::ClientToScreen(wnd, &clientTop);
    RECT window;
    ::GetWindowRect(wnd, &window);
    RECT close = buttons.CloseRect();
    RECT minimize = buttons.MinimizeRect();
    EXPECT_LE(close.bottom, clientTop.y - window.top);
    EXPECT_GT(close.top, 0);
    EXPECT_LT(close.right, window.right - window.left);
    EXPECT_LT(minimize.right, close.left);
    EXPECT_GT(close.right - close.left, 8);

    EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, ScreenPointOf(wnd, close)), HTCLOSE);
    EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, ScreenPointOf(wnd, minimize)), HTMINBUTTON);
    // A spot at the buttons' height but near the left end, which must still count as plain caption
    // so that the window can be dragged there.
    RECT titleMiddle{60, close.top, 80, close.bottom};
    EXPECT_EQ(::SendMessageW(wnd, WM_NCHITTEST, 0, ScreenPointOf(wnd, titleMiddle)), HTCAPTION);

    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTCLOSE, ScreenPointOf(wnd, close));
    // Lets any message posted by the press arrive before the counter is read.
    Pump();
    EXPECT_EQ(closeRequests, 1u);
    ::SendMessageW(wnd, WM_NCLBUTTONDOWN, HTMINBUTTON, ScreenPointOf(wnd, minimize));
    Pump();
    EXPECT_TRUE(::IsIconic(wnd));

    // The buttons object outlives the window, so it is detached while the window still exists.
    // DestroyWindow sends further messages through Procedure after this.
    buttons.Attach(nullptr);
    ::DestroyWindow(wnd);
}
