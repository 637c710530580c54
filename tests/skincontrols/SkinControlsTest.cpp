#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "framework/Screen.h"
#include "platform/Exception.h"
#include "platform/Win32Handle.h"
#include "skin/SkinClasses.h"
#include "skin/TbsCompressedStoredSkin.h"
#include "skin/TbsSkinBusinessSkinForm.h"
#include "skin/TbsSkinButton.h"
#include "skin/TbsSkinComboBox.h"
#include "skin/TbsSkinComboList.h"
#include "skin/TbsSkinPanel.h"
#include "skin/TbsSkinData.h"
#include "skin/TbsStoredSkin.h"
#include "tests/support/FrameworkEnvironment.h"
#include "tests/support/MessageSequence.h"
#include "tests/support/SkinnedDefinition.h"

namespace {

// A form read from a definition text with the framework's and the skin layer's classes.
class SkinnedForm : public TForm {
public:
    // The text is read in this constructor's body, where virtual calls already reach the
    // FindHandler below and clicks and lists_ are initialised; during TForm's constructor neither
    // would hold.
    explicit SkinnedForm(std::string_view text) : TForm(nullptr) {
        lists_ = {&FrameworkComponentClasses(), &SkinComponentClasses()};
        ReadDefinition(text, lists_);
    }
    // Resolves the one handler name the texts use; any other name gets an empty event. The handler
    // keeps a pointer to this form, so it must not run after the form is gone.
    TNotifyEvent FindHandler(const std::string& name) override {
        if (name == "Clicked") return [this](TComponent*) { ++clicks; };
        return {};
    }
    // Gives nullptr when the named component is of another type than T, so a wrong class in a
    // definition shows up as a missing component.
    template <typename T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }
    int clicks = 0;

private:
    std::vector<const ComponentClassList*> lists_;
};

// Puts body inside the form, after the shared skin components and before the closing "end". A body
// that is not empty must finish with a line break, or that "end" would join its last line.
std::string Definition(const std::string& body) {
    return "object Skinned: TForm\n  ClientWidth = 300\n  ClientHeight = 200\n" + std::string(kSkinComponents) + body +
           "end\n";
}

// Empties the queue and returns without waiting. TranslateMessage is not called, so a key press
// dispatched here makes no WM_CHAR; tests that need one send it themselves.
void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// Packs both values into 16 bits, so points outside a control work too: -3 becomes 0xFFFD, which
// reads back as -3 when taken as signed.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The colour of one pixel of a control as its own painting leaves it.
COLORREF PixelOf(TWinControl& control, int x, int y) {
    ::RedrawWindow(control.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // RDW_UPDATENOW has the control paint before RedrawWindow returns, so the pixel read here is a
    // fresh one. A point outside the visible area gives CLR_INVALID.
    HDC dc = ::GetDC(control.Handle());
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(control.Handle(), dc);
    return c;
}

// Both buttons are 75 x 25 so that the same point can be compared on each, and bsSkinButton2
// differs in having no SkinData or SkinDataName. The label's 13-pixel height is relied on by the
// test that looks for ink below it.
const char* const kButtonAndPanel = R"(
  object bsSkinPanel1: TbsSkinPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 150
    SkinData = bsSkinData1
    SkinDataName = 'panel'
    Caption = 'never shown'
    object bsSkinButton1: TbsSkinButton
      Left = 10
      Top = 10
      Width = 75
      Height = 25
      SkinData = bsSkinData1
      SkinDataName = 'button'
      Caption = 'OK'
      OnClick = Clicked
    end
    object bsSkinStdLabel1: TbsSkinStdLabel
      Left = 10
      Top = 60
      Width = 48
      Height = 13
      Caption = 'Field'
    end
    object bsSkinButton2: TbsSkinButton
      Left = 100
      Top = 10
      Width = 75
      Height = 25
      Caption = 'Plain'
      OnClick = Clicked
    end
  end
)";

}  // namespace

// The shared text links the plain copy first and the compressed one second, and the link read last
// gives the skin in force. The earlier link stays set and can still be asked for.
TEST(SkinData, TheCompressedCopyReadSecondIsInForce) {
    SkinnedForm form(Definition(""));
    auto* data = form.Find<TbsSkinData>("bsSkinData1");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->Painter(), nullptr);
    EXPECT_EQ(data->SkinOrigin(), form.Find<TbsCompressedStoredSkin>("bsCompressedStoredSkin1"));
    EXPECT_EQ(data->StoredSkin(), form.Find<TbsStoredSkin>("bsStoredSkin1"));
    EXPECT_EQ(form.Find<TbsStoredSkin>("bsStoredSkin1")->FileName(), "SKIN.INI");
    EXPECT_NE(data->Painter()->Find("button"), nullptr);
}

// The same two links swapped, which shows that the order decides and not the kind of the stored
// skin.
TEST(SkinData, LinksInTheOtherOrderLeaveThePlainCopyInForce) {
    SkinnedForm form(R"(object Skinned: TForm
  object bsSkinData1: TbsSkinData
    CompressedStoredSkin = bsCompressedStoredSkin1
    StoredSkin = bsStoredSkin1
  end
  object bsStoredSkin1: TbsStoredSkin
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
  end
end)");
    EXPECT_EQ(form.Find<TbsSkinData>("bsSkinData1")->SkinOrigin(), form.Find<TbsStoredSkin>("bsStoredSkin1"));
}

TEST(SkinData, ALinkToAComponentOfAnotherKindFails) {
    try {
        SkinnedForm form(R"(object Skinned: TForm
  object bsSkinData1: TbsSkinData
    StoredSkin = bsCompressedStoredSkin1
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
  end
end)");
        // Reached only when the wrong link was taken without an exception.
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "bsSkinData1: bsCompressedStoredSkin1 is not a stored skin");
    }
}

// Once the component is freed, both the link and the origin must be null so that nothing points at
// it. The painter has to stay usable without the component its skin came from.
TEST(SkinData, AFreedStoredSkinLeavesTheSkinInForceLoaded) {
    SkinnedForm form(Definition(""));
    auto* data = form.Find<TbsSkinData>("bsSkinData1");
    TComponent::Free(form.Find<TbsCompressedStoredSkin>("bsCompressedStoredSkin1"));
    EXPECT_EQ(data->CompressedStoredSkin(), nullptr);
    EXPECT_EQ(data->SkinOrigin(), nullptr);
    EXPECT_NE(data->Painter(), nullptr);
}

TEST(SkinButton, MouseClickFiresOnlyWhenReleasedOverTheButton) {
    SkinnedForm form(Definition(kButtonAndPanel));
    form.Show();
    auto* button = form.Find<TbsSkinButton>("bsSkinButton1");
    ASSERT_NE(button, nullptr);
    // Each case presses at (5, 5) and releases at the given point. The button is 75 x 25, so (74,
    // 24) is its last pixel and still clicks, while (80, 5) is right of it and (5, -3) above it.
    struct Case { int upX, upY, clicks; } cases[] = {{5, 5, 1}, {74, 24, 1}, {80, 5, 0}, {5, -3, 0}};
    for (const Case& c : cases) {
        form.clicks = 0;
        button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
        EXPECT_EQ(button->State(), SkinState::Down);
        button->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(c.upX, c.upY));
        button->Perform(WM_LBUTTONUP, 0, At(c.upX, c.upY));
        EXPECT_EQ(form.clicks, c.clicks) << c.upX << "," << c.upY;
        // The state after a release may depend on where the mouse is and on the focus, so the test
        // asks only that the button is no longer down.
        EXPECT_NE(button->State(), SkinState::Down);
    }
    EXPECT_TRUE(button->Focused()) << "a click takes the focus";
}

TEST(SkinButton, SpaceClicksOnReleaseAndEnterDoesNothing) {
    SkinnedForm form(Definition(kButtonAndPanel));
    form.Show();
    auto* button = form.Find<TbsSkinButton>("bsSkinButton1");
    button->SetFocus();
    ::SendMessageA(button->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    // The key press alone just lowers the button; the click belongs to the key's release.
    EXPECT_EQ(form.clicks, 0);
    EXPECT_EQ(button->State(), SkinState::Down);
    ::SendMessageA(button->Handle(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(form.clicks, 1);
    ::SendMessageA(button->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageA(button->Handle(), WM_CHAR, '\r', 0);
    ::SendMessageA(button->Handle(), WM_KEYUP, VK_RETURN, 0);
    // Still the one click from Space: neither the key messages of Enter nor its character adds
    // another.
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(button->State(), SkinState::Focused);
}

TEST(SkinButton, ADisabledButtonDrawsDisabledAndDoesNotClick) {
    SkinnedForm form(Definition(kButtonAndPanel));
    form.Show();
    auto* button = form.Find<TbsSkinButton>("bsSkinButton1");
    button->SetEnabled(false);
    EXPECT_EQ(button->State(), SkinState::Disabled);
    ::SendMessageA(button->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageA(button->Handle(), WM_KEYUP, VK_SPACE, 0);
    // SendMessage reaches a disabled window all the same, so it is the button itself that has to
    // ignore the key.
    EXPECT_EQ(form.clicks, 0);
}

TEST(SkinButton, TheSkinnedFaceDiffersFromThePlainOne) {
    SkinnedForm form(Definition(kButtonAndPanel));
    form.Show();
    Pump();
    // x = 37 is the middle of a 75-pixel face and y = 3 is near its top edge. The same point is
    // read on both buttons, so a difference comes from the way the face is drawn.
    COLORREF skinned = PixelOf(*form.Find<TbsSkinButton>("bsSkinButton1"), 37, 3);
    COLORREF plain = PixelOf(*form.Find<TbsSkinButton>("bsSkinButton2"), 37, 3);
    // Without this check a failed read would differ from the plain colour and pass the next line.
    EXPECT_NE(skinned, CLR_INVALID);
    EXPECT_NE(skinned, plain);
}

TEST(SkinPanel, ChildrenAlignInsideTheBorder) {
    SkinnedForm form(Definition(R"(
  object bsSkinPanel2: TbsSkinPanel
    Align = alClient
    SkinData = bsSkinData1
    SkinDataName = 'panel'
    object Inner: TbsSkinPanel
      Align = alClient
    end
  end
)"));
    form.Show();
    auto* inner = form.Find<TbsSkinPanel>("Inner");
    // The outer panel fills the 300 x 200 client area, and a border of 1 pixel on each side leaves
    // 1 to 299 across and 1 to 199 down for the inner one.
    RECT r = inner->BoundsRect();
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 299);
    EXPECT_EQ(r.bottom, 199);
}

// Paints the label into a memory bitmap, so the form is never shown. The bitmap is 20 rows high
// against the label's 13, which leaves 7 rows that have to stay white.
TEST(SkinStdLabel, PaintsItsCaptionInTheFontColourAndNothingElse) {
    SkinnedForm form(Definition(kButtonAndPanel));
    auto* label = form.Find<TControl>("bsSkinStdLabel1");
    ASSERT_NE(label, nullptr);
    HDC screen = ::GetDC(nullptr);
    UniqueMemoryDc dc(::CreateCompatibleDC(screen));
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would have no colours.
    UniqueBitmap bitmap(::CreateCompatibleBitmap(screen, 48, 20));
    ::ReleaseDC(nullptr, screen);
    // Kept so that the bitmap can be taken out of the DC again: it is declared after dc and so
    // destroyed first, and a selected bitmap cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, 48, 20};
    ::FillRect(dc.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    label->Paint(dc.get());
    // Text may be smoothed: ink is any dark pixel; the label's 13 rows hold all of it.
    int inked = 0, below = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 48; ++x) {
            COLORREF c = ::GetPixel(dc.get(), x, y);
            bool dark = GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
            // In the label's rows dark pixels are counted; below them anything other than pure
            // white counts, so even a faint smoothed edge is noticed.
            if (y < 13) inked += dark;
            else below += c != RGB(255, 255, 255);
        }
    ::SelectObject(dc.get(), old);
    EXPECT_GT(inked, 10) << "the caption in clWindowText";
    EXPECT_EQ(below, 0) << "a transparent label paints nothing outside its text";
}

namespace {

const std::string kSkinForm = std::string(R"(object Framed: TForm
  Caption = 'Lookup'
  ClientWidth = 592
  ClientHeight = 409
  BorderIcons = []
)") + kSkinFormComponent + kSkinComponents + "end";

// The window rectangle is in screen coordinates, so the size is a difference of its edges.
SIZE WindowSize(HWND wnd) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// A client rectangle starts at (0, 0), so right and bottom are already the size.
SIZE ClientSize(HWND wnd) {
    RECT r;
    ::GetClientRect(wnd, &r);
    return {r.right, r.bottom};
}

// Where a caption button is on the screen, from the frame's own layout.
POINT ButtonCentre(HWND wnd, const SkinPainter& painter, SkinFrameButton button) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    // The layout is worked out for the window's current size and counts from its top left corner,
    // hence w.left and w.top below. A button from 560 to 580 in a window at x = 100 has its centre
    // at 100 + 570 = 670. After a change of size the point must be asked for again.
    SkinFrameLayout layout = SkinFramePainter(painter).Layout(WindowSize(wnd));
    const RECT& b = layout.Button(button);
    return {w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2};
}

// WM_NCHITTEST takes screen coordinates, so the point is passed on unconverted.
LRESULT HitAt(HWND wnd, POINT screen) { return ::SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)); }

// Asks the window what lies under the point and presses with that answer, so a wrong hit test
// makes the click miss as well. The press is a non-client message in screen coordinates; the
// release is WM_LBUTTONUP in client coordinates, the form in which a window that holds the mouse
// capture receives it.
void ClickCaptionButton(HWND wnd, POINT screen) {
    WPARAM hit = static_cast<WPARAM>(HitAt(wnd, screen));
    ::SendMessageA(wnd, WM_NCLBUTTONDOWN, hit, MAKELPARAM(screen.x, screen.y));
    POINT client = screen;
    ::ScreenToClient(wnd, &client);
    ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
}

}  // namespace

TEST(SkinForm, TakesTheCaptionAwayAndGrowsTheWindowByTheFrame) {
    SkinnedForm form(kSkinForm);
    form.Show();
    HWND wnd = form.Handle();
    // WS_CAPTION is made of two style bits, so comparing with 0 asks that both are gone along with
    // the system menu and the sizing frame.
    EXPECT_EQ(::GetWindowLongA(wnd, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), 0);
    SIZE client = ClientSize(wnd), window = WindowSize(wnd);
    EXPECT_EQ(client.cx, 592);
    EXPECT_EQ(client.cy, 409);
    // The client area keeps the size given in the text and the frame comes on top: with borders of
    // 4 left and 4 right the window would be 600 wide.
    SkinMargins b = SkinFramePainter(*form.Find<TbsSkinData>("bsSkinData1")->Painter()).Borders();
    EXPECT_EQ(window.cx, 592 + b.left + b.right);
    EXPECT_EQ(window.cy, 409 + b.top + b.bottom);
}

TEST(SkinForm, HitTestingFindsCaptionButtonsAndClient) {
    SkinnedForm form(kSkinForm);
    form.Show();
    HWND wnd = form.Handle();
    const SkinPainter& painter = *form.Find<TbsSkinData>("bsSkinData1")->Painter();
    RECT w;
    ::GetWindowRect(wnd, &w);
    // Points are in screen coordinates, offset from the window's corner because the window may
    // open anywhere. The left edge answers HTBORDER and not HTLEFT, so the system offers no
    // resizing there.
    struct Case { POINT at; LRESULT hit; } cases[] = {
        {ButtonCentre(wnd, painter, SkinFrameButton::Close), HTCLOSE},
        {ButtonCentre(wnd, painter, SkinFrameButton::Minimize), HTMINBUTTON},
        {ButtonCentre(wnd, painter, SkinFrameButton::Maximize), HTMAXBUTTON},
        {{w.left + 100, w.top + 15}, HTCAPTION},
        {{w.left + 300, w.top + 200}, HTCLIENT},
        {{w.left + 1, w.top + 200}, HTBORDER},
    };
    for (const Case& c : cases) EXPECT_EQ(HitAt(wnd, c.at), c.hit) << c.at.x - w.left << "," << c.at.y - w.top;
}

TEST(SkinForm, TheCloseButtonAsksTheFormToClose) {
    SkinnedForm form(kSkinForm);
    form.Show();
    HWND wnd = form.Handle();
    const SkinPainter& painter = *form.Find<TbsSkinData>("bsSkinData1")->Painter();
    ClickCaptionButton(wnd, ButtonCentre(wnd, painter, SkinFrameButton::Close));
    // Lets a posted close request run before the window is looked at.
    Pump();
    EXPECT_FALSE(::IsWindowVisible(wnd)) << "a modeless form hides on its close request";
}

TEST(SkinForm, RollUpLeavesTheCaptionAndRollDownRestores) {
    SkinnedForm form(kSkinForm);
    form.Show();
    HWND wnd = form.Handle();
    const SkinPainter& painter = *form.Find<TbsSkinData>("bsSkinData1")->Painter();
    SkinMargins b = SkinFramePainter(painter).Borders();
    ClickCaptionButton(wnd, ButtonCentre(wnd, painter, SkinFrameButton::RollUp));
    EXPECT_TRUE(form.Find<TbsSkinBusinessSkinForm>("bsBusinessSkinForm1")->RolledUp());
    // Rolled up, the window is as high as the frame's top and bottom borders together, which
    // leaves no height for the client area.
    EXPECT_EQ(WindowSize(wnd).cy, b.top + b.bottom);
    // The centre is computed again because the layout depends on the window's size, which has just
    // changed.
    ClickCaptionButton(wnd, ButtonCentre(wnd, painter, SkinFrameButton::RollUp));
    EXPECT_EQ(ClientSize(wnd).cy, 409);
}

TEST(SkinForm, AReleaseAwayFromThePressedButtonDoesNothing) {
    SkinnedForm form(kSkinForm);
    form.Show();
    HWND wnd = form.Handle();
    const SkinPainter& painter = *form.Find<TbsSkinData>("bsSkinData1")->Painter();
    // The press is on the close button, but the release goes to client point (300, 200), well
    // inside the form.
    POINT close = ButtonCentre(wnd, painter, SkinFrameButton::Close);
    ::SendMessageA(wnd, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(close.x, close.y));
    ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    // A close request posted by mistake would take effect here, so the check below would notice
    // it.
    Pump();
    EXPECT_TRUE(::IsWindowVisible(wnd));
}

namespace {

// `count` entries "e0", "e1", ..., item 5 chosen; changes recorded by the form's handler.
// `before` is more of the form, read before the chooser.
std::string ChooserDefinition(int count = 20, const std::string& before = "") {
    // Builds the string list " 'e0' 'e1' ..." for Items.Strings. ItemIndex comes before the items
    // in the text, so it is read while the chooser has no entries yet. With a count of 5 the index
    // 5 is past the last entry, e4.
    std::string items;
    for (int i = 0; i < count; ++i) items += " 'e" + std::to_string(i) + "'";
    return Definition(before + R"(
  object bsSkinComboBox1: TbsSkinComboBox
    Left = 10
    Top = 10
    Width = 120
    Height = 20
    SkinData = bsSkinData1
    SkinDataName = 'combobox'
    ItemIndex = 5
    Items.Strings = ()" + items + R"()
    OnChange = Clicked
  end
)");
}

// The shown drop-down list the form owns, or nullptr.
TbsSkinComboList* DroppedList(TForm& form) {
    // The list is a top-level window, so it is looked for among the desktop's children by three
    // marks: visible, a tool window, and owned by this form. A list that was closed fails the
    // first and gives nullptr, as does a matching window whose control is not a TbsSkinComboList.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w) && (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) &&
            ::GetWindow(w, GW_OWNER) == form.Handle())
            return dynamic_cast<TbsSkinComboList*>(TWinControl::FromHandle(w));
    return nullptr;
}

// Dispatches this thread's messages, timers included, for about `ms` milliseconds.
void PumpFor(DWORD ms) {
    // The time left is a signed difference, which stays right when the tick count wraps: with end
    // at 0x10 and the clock at 0xFFFFFFF0, 32 ms remain. The queue is emptied before each wait,
    // and the wait ends early when a message arrives.
    DWORD end = ::GetTickCount() + ms;
    for (LONG left = static_cast<LONG>(ms); left > 0; left = static_cast<LONG>(end - ::GetTickCount())) {
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
    // Handles what came in during the last wait.
    Pump();
}

// The mouse through the system's input queue, as a user's hand moves it.
void SendMouse(DWORD flags, POINT screen = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    // Absolute positions run from 0 to 65535 across the primary screen, so the last pixel maps to
    // 65535; on a screen 1920 wide, x = 960 becomes 32785. Without this flag screen is ignored and
    // the event happens where the cursor is.
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        input.mi.dx = MulDiv(screen.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(screen.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    ::SendInput(1, &input, sizeof input);
    // Handles the event before the caller sends the next one.
    Pump();
}

// Presses at `from`, moves to `to` with the button held and releases there.
void DragMouse(POINT from, POINT to) {
    ::SetCursorPos(from.x, from.y);
    // Carries no position of its own: it lands where SetCursorPos has just put the cursor.
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    // Equal points skip the move, which makes ClickMouse a plain press and release.
    if (to.x != from.x || to.y != from.y) SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, to);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // A short wait, so that input still on its way and the messages it causes are handled before
    // the caller checks anything.
    PumpFor(20);
}

void ClickMouse(POINT at) { DragMouse(at, at); }

POINT ScreenPoint(TWinControl& control, POINT client) {
    ::ClientToScreen(control.Handle(), &client);
    return client;
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Drops the chooser's list with a real click on it; the list, or nullptr when none shows.
TbsSkinComboList* ClickOpen(TForm& form, TbsSkinComboBox& combo) {
    // Clicks the middle of the chooser through the input queue, so focus and activation change as
    // they would for a user. Tests of the list's own mouse handling start this way.
    ClickMouse(ScreenPoint(combo, {combo.ClientWidth() / 2, combo.ClientHeight() / 2}));
    return DroppedList(form);
}

}  // namespace

// Loading must resolve the index against entries that are read after it, and must not run
// OnChange, which is linked to the form's counter.
TEST(SkinComboBox, TheStoredIndexChoosesItsEntryWithoutAChange) {
    SkinnedForm form(ChooserDefinition());
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->ItemIndex(), 5);
    EXPECT_EQ(combo->Text(), "e5");
    EXPECT_EQ(form.clicks, 0);
}

TEST(SkinComboBox, KeysAndWheelStepThroughTheEntries) {
    // A key of 0 marks a wheel case. With 20 entries the steps stop at 0 and 19. The page keys are
    // not mirror images: Page Up goes from 15 to 6, nine back, while Page Down goes from 5 to 12,
    // seven on. A negative wheel delta moves forward, one entry for each WHEEL_DELTA.
    struct Case { WORD key; int wheel; int from, to; } cases[] = {
        {VK_UP, 0, 5, 4},     {VK_LEFT, 0, 5, 4},  {VK_DOWN, 0, 5, 6},   {VK_RIGHT, 0, 5, 6},
        {VK_UP, 0, 0, 0},     {VK_DOWN, 0, 19, 19},
        {VK_PRIOR, 0, 15, 6}, {VK_PRIOR, 0, 8, 0}, {VK_NEXT, 0, 5, 12},  {VK_NEXT, 0, 15, 19},
        {0, -WHEEL_DELTA, 5, 6}, {0, WHEEL_DELTA, 5, 4}, {0, -2 * WHEEL_DELTA, 5, 7}, {0, WHEEL_DELTA, 0, 0},
    };
    SkinnedForm form(ChooserDefinition());
    form.Show();
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    HWND wnd = combo->Handle();
    for (const Case& c : cases) {
        combo->SetItemIndex(c.from);
        // Reset after SetItemIndex, since that call runs OnChange itself when the text changes.
        form.clicks = 0;
        if (c.key) ::SendMessageA(wnd, WM_KEYDOWN, c.key, 0);
        else ::SendMessageA(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, c.wheel), 0);
        EXPECT_EQ(combo->ItemIndex(), c.to) << "key " << c.key << " wheel " << c.wheel << " from " << c.from;
        EXPECT_EQ(combo->Text(), "e" + std::to_string(c.to));
        // A move counts as one change however far it goes, so two wheel notches in one message, 5
        // to 7, give 1. A step stopped at either end gives 0.
        EXPECT_EQ(form.clicks, c.from == c.to ? 0 : 1) << "key " << c.key << " from " << c.from;
    }
}

TEST(SkinComboBox, SettingTheIndexChangesOnlyWhenTheTextChanges) {
    SkinnedForm form(ChooserDefinition());
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    // The cases build on each other. 20 and -7 are out of range and leave 5 in place; -1 clears
    // the index but keeps the text "e7", so choosing 7 again afterwards shows the same text and
    // runs no change.
    struct Case { int set, index; const char* text; int changes; } cases[] = {
        {5, 5, "e5", 0}, {20, 5, "e5", 0}, {-7, 5, "e5", 0}, {7, 7, "e7", 1}, {-1, -1, "e7", 0}, {7, 7, "e7", 0},
    };
    for (const Case& c : cases) {
        form.clicks = 0;
        combo->SetItemIndex(c.set);
        EXPECT_EQ(combo->ItemIndex(), c.index) << c.set;
        EXPECT_EQ(combo->Text(), c.text) << c.set;
        EXPECT_EQ(form.clicks, c.changes) << c.set;
    }
    // Index 1 of the new entries carries the text already shown, so the index moves while the text
    // does not.
    combo->SetItems({"x", "e7"});
    combo->SetItemIndex(1);
    EXPECT_EQ(form.clicks, 0) << "an entry with the label already shown runs nothing";
}

TEST(SkinComboBox, TypingChangesNothingAndEnterPicksInTheOpenList) {
    SkinnedForm form(ChooserDefinition());
    form.Show();
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    HWND wnd = combo->Handle();
    ::SendMessageA(wnd, WM_CHAR, 'x', 0);
    ::SendMessageA(wnd, WM_KEYDOWN, VK_RETURN, 0);
    // With the list closed, neither the character nor Enter changes the text or opens the list.
    EXPECT_EQ(combo->Text(), "e5");
    EXPECT_FALSE(combo->DroppedDown());
    combo->DropDown();
    ASSERT_TRUE(combo->DroppedDown());
    ::SendMessageA(wnd, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageA(wnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(combo->ItemIndex(), 5) << "the open list only moves its highlight";
    ::SendMessageA(wnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(combo->DroppedDown());
    // Two steps down from 5 highlight 7, and Enter takes the highlight over as the index with a
    // single change.
    EXPECT_EQ(combo->ItemIndex(), 7);
    EXPECT_EQ(form.clicks, 1);
}

TEST(SkinComboBox, AClickOnARowOfTheOpenListPicksIt) {
    SkinnedForm form(ChooserDefinition());
    form.Show();
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    HWND wnd = combo->Handle();
    ::SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 10));
    ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(60, 10));
    ASSERT_TRUE(combo->DroppedDown()) << "a click on the chooser opens its list";
    // Entry 5 is in view at the top of the list: the third row is entry 2.
    RECT combo_r, list_r;
    ::GetWindowRect(wnd, &combo_r);
    ASSERT_NE(DroppedList(form), nullptr);
    HWND list = DroppedList(form)->Handle();
    ::GetWindowRect(list, &list_r);
    EXPECT_EQ(list_r.top, combo_r.bottom);
    EXPECT_EQ(list_r.left, combo_r.left);
    // The row height comes from the skin, so the point below follows the skin's own measure.
    int rowHeight = form.Find<TbsSkinData>("bsSkinData1")->Painter()->Find("listbox")->Int("ItemHeight", 20);
    // The list shows 8 rows, and the height left over is split evenly above and below them. The
    // third row's middle is two and a half rows further down: with rows of 20 in a list 166 high,
    // 3 + 40 + 10 = 53 below its top. The point is then converted to the chooser's client area,
    // because the messages go to the chooser and not to the list.
    POINT p{list_r.left + 30, list_r.top + (list_r.bottom - list_r.top - 8 * rowHeight) / 2 + 2 * rowHeight + rowHeight / 2};
    ::ScreenToClient(wnd, &p);
    ::SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "e2");
    EXPECT_EQ(form.clicks, 1);
}

TEST(SkinComboBox, TheListShowsAScrollBarOnlyWhileTheEntriesOutnumberItsRows) {
    // The list has 8 rows at most, so 9 and 8 entries test both sides of the limit.
    struct Case { int count; bool bar; } cases[] = {{30, true}, {9, true}, {8, false}, {5, false}};
    for (const Case& c : cases) {
        SkinnedForm form(ChooserDefinition(c.count));
        form.Show();
        auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
        combo->DropDown();
        TbsSkinComboList* list = DroppedList(form);
        ASSERT_NE(list, nullptr) << c.count;
        // In the second row, near the right edge (where the bar's track is, clear of its
        // centred thumb) against near the left edge (the row's background).
        RECT client;
        ::GetClientRect(list->Handle(), &client);
        int rowHeight = list->RowHeight();
        // A list with fewer than 8 entries is only as high as they need, hence the min. With 5
        // rows of 20 in a client height of 106, y is 3 + 20 + 10 = 33, the middle of the second
        // row.
        int y = (client.bottom - std::min(c.count, 8) * rowHeight) / 2 + rowHeight + rowHeight / 2;
        COLORREF right = PixelOf(*list, client.right - 17, y);
        COLORREF left = PixelOf(*list, 3, y);
        // Without a bar both points lie on the background of the same row and match; a bar puts
        // its track under the right one.
        EXPECT_EQ(right != left, c.bar) << c.count << " entries";
    }
}

TEST(SkinComboBox, TheListsScrollBarScrollsWithoutPickingOrClosing) {
    SkinnedForm form(ChooserDefinition(30));
    form.Show();
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    TbsSkinComboList* list = ClickOpen(form, *combo);
    ASSERT_NE(list, nullptr);
    // The tops expected in the table count from here.
    ASSERT_EQ(list->TopRow(), 0);
    using Aim = POINT (*)(const SkinScrollBarLayout&);
    // The cases run in this order on one open list: the arrow takes the top row from 0 to 1, the
    // track adds a page of 8 to make 9, and the drag stops at 22, the last top row for 30 entries
    // with 8 shown. The upper arrow then gives 21. A null to means press and release at the same
    // point.
    struct Case { const char* what; Aim from, to; int top; } cases[] = {
        {"the lower arrow", [](const SkinScrollBarLayout& l) { return Centre(l.increase); }, nullptr, 1},
        {"the track below the thumb", [](const SkinScrollBarLayout& l) { return Centre(l.pageIncrease); }, nullptr, 9},
        {"the thumb dragged past the bottom", [](const SkinScrollBarLayout& l) { return Centre(l.thumb); },
         [](const SkinScrollBarLayout& l) { return POINT{Centre(l.thumb).x, l.bounds.bottom + 40}; }, 22},
        {"the upper arrow", [](const SkinScrollBarLayout& l) { return Centre(l.decrease); }, nullptr, 21},
    };
    for (const Case& c : cases) {
        // Read again for each case, because the thumb and the track beside it move as the list
        // scrolls.
        SkinScrollBarLayout layout = list->ScrollBarLayout();
        POINT from = ScreenPoint(*list, c.from(layout));
        DragMouse(from, c.to ? ScreenPoint(*list, c.to(layout)) : from);
        EXPECT_EQ(list->TopRow(), c.top) << c.what;
        EXPECT_TRUE(combo->DroppedDown()) << c.what;
        EXPECT_EQ(combo->ItemIndex(), 5) << c.what;
        EXPECT_EQ(form.clicks, 0) << c.what;
        // The list is a window of its own, so clicking it could take focus or activation away;
        // both must stay with the chooser and its form.
        EXPECT_EQ(::GetFocus(), combo->Handle()) << c.what;
        EXPECT_EQ(::GetActiveWindow(), form.Handle()) << c.what;
    }
    // The third row now shows entry 23, and a click on it still picks it.
    RECT rows;
    ::GetClientRect(list->Handle(), &rows);
    int rowHeight = list->RowHeight();
    // Here the list's client area is measured and the click goes to the list through the input
    // queue. x = 20 keeps clear of the scroll bar at the right.
    ClickMouse(ScreenPoint(*list, {20, (rows.bottom - 8 * rowHeight) / 2 + 2 * rowHeight + rowHeight / 2}));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), "e23");
    EXPECT_EQ(form.clicks, 1);
}

TEST(SkinComboBox, AHeldArrowOfTheListRepeatsUntilReleased) {
    SkinnedForm form(ChooserDefinition(30));
    form.Show();
    auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
    TbsSkinComboList* list = ClickOpen(form, *combo);
    ASSERT_NE(list, nullptr);
    POINT arrow = ScreenPoint(*list, Centre(list->ScrollBarLayout().increase));
    ::SetCursorPos(arrow.x, arrow.y);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    // Repeated steps need messages to be dispatched while the button is down, which PumpFor does
    // for the 700 ms.
    PumpFor(700);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // The position right after the release, to be compared once more time has passed.
    int held = list->TopRow();
    EXPECT_GT(held, 2) << "one step on the press, more while held";
    PumpFor(200);
    EXPECT_EQ(list->TopRow(), held) << "no step after the release";
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(form.clicks, 0);
}

// The drop-down's order is its behaviour: the chooser takes the focus before its list shows,
// the list never takes the focus, and a pick hides the list and lets the capture go before the
// change runs, so a change handler that opens a box or moves the focus meets a closed list.
TEST(SkinComboBoxSequence, FocusCaptureSelectionAndCloseComeInOrder) {
    const std::set<UINT> watched = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_SETFOCUS, WM_KILLFOCUS,
                                    WM_CAPTURECHANGED, WM_WINDOWPOSCHANGED};
    const std::string buttonDefinition = R"(
  object bsSkinButton1: TbsSkinButton
    Left = 10
    Top = 100
    Width = 75
    Height = 25
    SkinData = bsSkinData1
    SkinDataName = 'button'
    Caption = 'OK'
  end)";
    // Showing and hiding the list both arrive as WM_WINDOWPOSCHANGED, so the flag tells them
    // apart.
    const ExpectedMessage shown = Sent("list", WM_WINDOWPOSCHANGED).With(SWP_SHOWWINDOW);
    const ExpectedMessage hidden = Sent("list", WM_WINDOWPOSCHANGED).With(SWP_HIDEWINDOW);
    // A window gets this message when it loses the mouse capture, so here it marks the moment the
    // chooser lets the mouse go.
    const ExpectedMessage closed = Sent("combo", WM_CAPTURECHANGED);
    // Not a window message: the OnChange handler set below writes this note into the same log,
    // which gives the change a place in the order.
    const ExpectedMessage changed = Note("combo", "OnChange");
    struct Context {
        HWND combo;
        POINT thirdRow;  // in the chooser's client coordinates, valid once the list is open
        HWND button;
    };
    // Sends both messages to the given window whatever the point is. For a row of the list that
    // window is still the chooser, as it would be for the holder of the capture.
    auto click = [](HWND wnd, POINT at) {
        ::SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    auto key = [](HWND wnd, WORD vk) { ::SendMessageA(wnd, WM_KEYDOWN, vk, 0); };
    struct Case {
        const char* how;
        bool startFocused;  // else the button has the focus
        std::function<void(Context&)> open, act;
        std::vector<ExpectedMessage> expected;
    };
    // In each case the list is hidden before the capture goes, and a change, where there is one,
    // comes last. When a click opens the list, the focus moves from the button to the chooser
    // before the list shows. The press at (60, -40) lies above the chooser, outside it and the
    // list below it. Where the focus leaves, the list is closed before the button has received
    // WM_SETFOCUS.
    const Case cases[] = {
        {"a click opens, a click on a row picks", false,
         [&](Context& c) { click(c.combo, {60, 10}); }, [&](Context& c) { click(c.combo, c.thirdRow); },
         {Sent("combo", WM_LBUTTONDOWN), Sent("button", WM_KILLFOCUS), Sent("combo", WM_SETFOCUS), shown,
          Sent("combo", WM_LBUTTONUP), Sent("combo", WM_LBUTTONDOWN), Sent("combo", WM_LBUTTONUP), hidden, closed,
          changed}},
        {"a click opens, a press away from the list closes it", false,
         [&](Context& c) { click(c.combo, {60, 10}); },
         [&](Context& c) { ::SendMessageA(c.combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, -40)); },
         {Sent("combo", WM_LBUTTONDOWN), Sent("button", WM_KILLFOCUS), Sent("combo", WM_SETFOCUS), shown,
          Sent("combo", WM_LBUTTONUP), Sent("combo", WM_LBUTTONDOWN), hidden, closed}},
        {"F4 opens, Down and Enter pick", true, [&](Context& c) { key(c.combo, VK_F4); },
         [&](Context& c) {
             key(c.combo, VK_DOWN);
             key(c.combo, VK_RETURN);
         },
         {Sent("combo", WM_KEYDOWN), shown, Sent("combo", WM_KEYDOWN), Sent("combo", WM_KEYDOWN), hidden, closed,
          changed}},
        {"F4 opens, Escape closes", true, [&](Context& c) { key(c.combo, VK_F4); },
         [&](Context& c) { key(c.combo, VK_ESCAPE); },
         {Sent("combo", WM_KEYDOWN), shown, Sent("combo", WM_KEYDOWN), hidden, closed}},
        {"F4 opens, the focus leaving closes", true, [&](Context& c) { key(c.combo, VK_F4); },
         [&](Context& c) { ::SetFocus(c.button); },
         {Sent("combo", WM_KEYDOWN), shown, Sent("combo", WM_KILLFOCUS), hidden, closed,
          Sent("button", WM_SETFOCUS)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SkinnedForm form(ChooserDefinition(20, buttonDefinition));
        form.Show();
        Pump();
        auto* combo = form.Find<TbsSkinComboBox>("bsSkinComboBox1");
        auto* button = form.Find<TbsSkinButton>("bsSkinButton1");
        // The list's window comes with its first opening: open it once, so it has a name.
        combo->DropDown();
        TbsSkinComboList* list = DroppedList(form);
        ASSERT_NE(list, nullptr);
        // Closed again, so that the case's own open step starts from a closed list.
        combo->CloseUp();
        ::SetFocus(c.startFocused ? combo->Handle() : button->Handle());
        Pump();
        // Created after the first opening and the focus change, so that the preparation does not
        // appear in the sequence.
        MessageLog log(watched);
        // Takes the place of the Clicked handler from the text, so changes go into the log and not
        // into form.clicks.
        combo->OnChange = [&](TComponent*) { log.AddNote("combo", "OnChange"); };
        log.Name(combo->Handle(), "combo");
        log.Name(button->Handle(), "button");
        log.Name(list->Handle(), "list");
        // thirdRow stays empty until open has run, since the list's place on the screen is known
        // only then.
        Context context{combo->Handle(), {}, button->Handle()};
        c.open(context);
        ASSERT_TRUE(combo->DroppedDown());
        int rowHeight = form.Find<TbsSkinData>("bsSkinData1")->Painter()->Find("listbox")->Int("ItemHeight", 20);
        RECT r;
        ::GetWindowRect(list->Handle(), &r);
        // The middle of the third row in screen coordinates: the border above the 8 rows, then two
        // and a half rows. It is converted to the chooser's client area because click sends its
        // messages there.
        POINT row{r.left + 30, r.top + (r.bottom - r.top - 8 * rowHeight) / 2 + 2 * rowHeight + rowHeight / 2};
        ::ScreenToClient(combo->Handle(), &row);
        context.thirdRow = row;
        c.act(context);
        // Posted messages belong to the sequence too, so they are handled before the log is
        // compared.
        Pump();
        EXPECT_TRUE(SequenceIs(log, c.expected));
        EXPECT_FALSE(combo->DroppedDown());
    }
}
