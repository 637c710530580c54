// The skin form's system menu, opened the ways a user opens it, read back from the menu the
// system shows. Each menu and modal run is bounded by a watchdog timer, so a fault fails.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "platform/Win32Handle.h"
#include "skin/SkinClasses.h"
#include "skin/SkinControlPainter.h"
#include "skin/SkinFramePainter.h"
#include "skin/TbsSkinBusinessSkinForm.h"
#include "skin/TbsSkinData.h"
#include "tests/support/MessageSequence.h"
#include "tests/support/ShownMenu.h"
#include "tests/support/SkinnedDefinition.h"

namespace {

const std::string kMenuForm = std::string(R"(object Framed: TForm
  Caption = 'Lookup'
  ClientWidth = 300
  ClientHeight = 200
)") + kSkinFormComponent + kSkinComponents + "end";

class MenuForm : public TForm {
public:
    MenuForm() : TForm(nullptr) {
        lists_ = {&FrameworkComponentClasses(), &SkinComponentClasses()};
        ReadDefinition(kMenuForm, lists_);
    }
    HWND Wnd() { return Handle(); }
    TbsSkinBusinessSkinForm& SkinForm() const {
        return *dynamic_cast<TbsSkinBusinessSkinForm*>(FindComponent("bsBusinessSkinForm1"));
    }
    const SkinPainter& Painter() const {
        return *dynamic_cast<TbsSkinData*>(FindComponent("bsSkinData1"))->Painter();
    }

private:
    std::vector<const ComponentClassList*> lists_;
};

struct SeenItem {
    std::string text;  // empty for the separator
    bool enabled = false;
    bool checked = false;
    bool operator==(const SeenItem& o) const { return text == o.text && enabled == o.enabled && checked == o.checked; }
};

std::ostream& operator<<(std::ostream& out, const SeenItem& item) {
    return out << '"' << item.text << '"' << (item.enabled ? "" : " disabled") << (item.checked ? " checked" : "");
}

std::vector<SeenItem> ReadItems(HMENU menu) {
    std::vector<SeenItem> items;
    for (const ShownMenuItem& shown : ShownMenuItems(menu)) items.push_back({shown.text, shown.enabled, shown.checked});
    return items;
}

// Watches from thread timers, which fire inside the menu's own loop too: once a menu has been
// up for a tick (so it is painted), reads its items and then hands its window to `act` on each
// tick until `act` says it is done. After `limit` milliseconds it ends any menu and any modal
// run of `form` with kWatchdogResult.
constexpr int kWatchdogResult = 99;

class MenuProbe {
public:
    using Action = std::function<bool(HWND menuWindow, HMENU menu)>;
    MenuProbe(TCustomForm& form, Action act, UINT limit = 5000) : form_(form), act_(std::move(act)) {
        // A menu that opens under the pointer follows it rather than the posted keys: the
        // pointer goes to the far corner, where no menu of these tests opens.
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        current_ = this;
        tick_ = ::SetTimer(nullptr, 0, 40, OnTick);
        watchdog_ = ::SetTimer(nullptr, 0, limit, OnWatchdog);
    }
    ~MenuProbe() {
        ::KillTimer(nullptr, tick_);
        ::KillTimer(nullptr, watchdog_);
        current_ = nullptr;
    }
    MenuProbe(const MenuProbe&) = delete;
    MenuProbe& operator=(const MenuProbe&) = delete;

    std::vector<SeenItem> items;
    bool expired = false;

private:
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
        MenuProbe* self = current_;
        if (!self || self->done_) return;
        HWND wnd = ShownMenuWindow();
        if (!wnd) return;
        if (!self->seen_) {
            self->seen_ = true;  // act on the next tick, once it has painted
            return;
        }
        auto menu = reinterpret_cast<HMENU>(::SendMessageA(wnd, MN_GETHMENU, 0, 0));
        if (!self->read_) self->items = ReadItems(menu);
        self->read_ = true;
        self->done_ = self->act_(wnd, menu);
    }
    static void CALLBACK OnWatchdog(HWND, UINT, UINT_PTR, DWORD) {
        MenuProbe* self = current_;
        if (!self || self->expired) return;
        self->expired = true;
        ::EndMenu();
        if (self->form_.IsModal()) {
            self->form_.SetModalResult(kWatchdogResult);
            ::PostMessageA(self->form_.Handle(), WM_NULL, 0, 0);  // wakes the modal loop
        }
    }

    static inline MenuProbe* current_ = nullptr;
    TCustomForm& form_;
    Action act_;
    UINT_PTR tick_ = 0, watchdog_ = 0;
    bool seen_ = false, read_ = false, done_ = false;
};

void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Alt+Space as the keyboard delivers it to the window with the focus.
void PostAltSpace(HWND wnd) {
    const LPARAM lp = 1 | (static_cast<LPARAM>(::MapVirtualKeyA(VK_SPACE, 0)) << 16) | (1 << 29);
    ::PostMessageA(wnd, WM_SYSKEYDOWN, VK_SPACE, lp);
}

POINT ScreenPoint(HWND wnd, POINT inWindow) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    return {w.left + inWindow.x, w.top + inWindow.y};
}

POINT FrameButtonCentre(MenuForm& form, SkinFrameButton button) {
    RECT w;
    ::GetWindowRect(form.Wnd(), &w);
    SkinFrameLayout layout = SkinFramePainter(form.Painter()).Layout({w.right - w.left, w.bottom - w.top});
    const RECT& b = layout.Button(button);
    return ScreenPoint(form.Wnd(), {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
}

POINT SystemMenuButtonCentre(MenuForm& form) { return FrameButtonCentre(form, SkinFrameButton::SystemMenu); }

LRESULT HitAt(HWND wnd, POINT screen) { return ::SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)); }

// Whether the highlighted item on the screen shows the menu skin's hot item: a pixel left of
// its text, compared with the skin's hot item drawn at the same size.
bool HotItemLooksSkinned(HWND menuWindow, HMENU menu, HWND owner, int position, const SkinPainter& painter) {
    RECT item;
    if (!::GetMenuItemRect(owner, menu, static_cast<UINT>(position), &item)) return false;
    POINT probe{item.left + 8, (item.top + item.bottom) / 2};
    POINT client = probe;
    ::ScreenToClient(menuWindow, &client);
    WindowDc shown(menuWindow);
    const COLORREF onScreen = ::GetPixel(shown.get(), client.x, client.y);

    const SIZE size{item.right - item.left, item.bottom - item.top};
    UniqueMemoryDc dc(::CreateCompatibleDC(shown.get()));
    UniqueBitmap bitmap(::CreateCompatibleBitmap(shown.get(), size.cx, size.cy));
    SelectedObject selected(dc.get(), bitmap.get());
    SkinControlPainter(painter).DrawMenuItem(dc.get(), RECT{0, 0, size.cx, size.cy}, "", SkinState::Hot, false,
                                             false);
    return onScreen == ::GetPixel(dc.get(), probe.x - item.left, probe.y - item.top);
}

const std::vector<SeenItem> kNormalWindowItems = {
    {"&Restore", false, false}, {"&Move", true, false},    {"Mi&nimize", true, false}, {"Ma&ximize", true, false},
    {"R&oll Up", true, false},  {"", true, false},         {"&Close", true, false},
};

}  // namespace

TEST(SkinSystemMenu, TheCaptionButtonOpensTheWindowCommandsDrawnWithTheMenuSkin) {
    MenuForm form;
    form.Show();
    Pump();
    HWND wnd = form.Wnd();
    POINT button = SystemMenuButtonCentre(form);
    ASSERT_EQ(HitAt(wnd, button), HTSYSMENU);
    bool skinned = false;
    int step = 0;
    MenuProbe probe(form, [&](HWND menuWindow, HMENU menu) {
        if (step++ == 0) {
            ::PostMessageA(menuWindow, WM_KEYDOWN, VK_UP, 0);  // highlights Close
            return false;
        }
        skinned = HotItemLooksSkinned(menuWindow, menu, wnd, 6, form.Painter());
        ::EndMenu();
        return true;
    });
    ::SendMessageA(wnd, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(button.x, button.y));
    EXPECT_FALSE(probe.expired);
    EXPECT_EQ(probe.items, kNormalWindowItems);
    EXPECT_TRUE(skinned) << "the highlighted item is drawn with the menu skin";
    Pump();
    EXPECT_TRUE(::IsWindowVisible(wnd)) << "a dismissed menu does nothing";
    EXPECT_FALSE(form.SkinForm().RolledUp());
}

TEST(SkinSystemMenu, ARightClickOnTheCaptionOfARolledUpWindowOffersRestoreWhichRollsItDown) {
    MenuForm form;
    form.Show();
    HWND wnd = form.Wnd();
    ::SendMessageA(wnd, WM_SYSCOMMAND, kSkinScRollUp, 0);
    ASSERT_TRUE(form.SkinForm().RolledUp());
    POINT caption = ScreenPoint(wnd, {150, 12});
    ASSERT_EQ(HitAt(wnd, caption), HTCAPTION);
    MenuProbe probe(form, [](HWND menuWindow, HMENU) {
        ::PostMessageA(menuWindow, WM_CHAR, 'r', 0);
        return true;
    });
    ::SendMessageA(wnd, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    ::SendMessageA(wnd, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    EXPECT_FALSE(probe.expired);
    ASSERT_EQ(probe.items.size(), kNormalWindowItems.size());
    EXPECT_EQ(probe.items[0], (SeenItem{"&Restore", true, false}));
    EXPECT_EQ(probe.items[4], (SeenItem{"R&oll Up", true, true}));
    Pump();
    EXPECT_FALSE(form.SkinForm().RolledUp());
    RECT client;
    ::GetClientRect(wnd, &client);
    EXPECT_EQ(client.bottom, 200);
}

TEST(SkinSystemMenu, AltSpaceThenCloseEndsAModalRunWithCancel) {
    MenuForm form;
    int closes = 0;
    form.OnClose = [&](TComponent*) { ++closes; };
    form.OnShow = [&](TComponent*) { PostAltSpace(::GetFocus() ? ::GetFocus() : form.Wnd()); };
    MenuProbe probe(form, [](HWND menuWindow, HMENU) {
        // From no selection, Up goes to the last item.
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_UP, 0);
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(probe.expired);
    EXPECT_EQ(probe.items, kNormalWindowItems);
    EXPECT_EQ(closes, 1);
}

// The order of the frame's messages is its behaviour: a caption button acts on its release
// only after it has let the capture go, and a command chosen from the system menu runs only
// once the menu loop has ended, so whatever the command does (closing, a modal box) meets a
// window no longer tracking anything.
TEST(SkinFrameSequence, ACaptionButtonLetsTheCaptureGoBeforeItsCommandRuns) {
    const std::set<UINT> watched = {WM_NCLBUTTONDOWN, WM_LBUTTONUP, WM_CAPTURECHANGED, WM_SYSCOMMAND, WM_CLOSE};
    struct Case {
        const char* how;
        SkinFrameButton button;
        bool releasedOver;
        std::vector<ExpectedMessage> expected;
    };
    const Case cases[] = {
        {"Close, released over it", SkinFrameButton::Close, true,
         {Sent("form", WM_NCLBUTTONDOWN).With(HTCLOSE), Sent("form", WM_LBUTTONUP), Sent("form", WM_CAPTURECHANGED),
          Posted("form", WM_SYSCOMMAND).With(SC_CLOSE), Sent("form", WM_CLOSE)}},
        {"Close, released away from it", SkinFrameButton::Close, false,
         {Sent("form", WM_NCLBUTTONDOWN).With(HTCLOSE), Sent("form", WM_LBUTTONUP), Sent("form", WM_CAPTURECHANGED)}},
        {"Minimize", SkinFrameButton::Minimize, true,
         {Sent("form", WM_NCLBUTTONDOWN).With(HTMINBUTTON), Sent("form", WM_LBUTTONUP),
          Sent("form", WM_CAPTURECHANGED), Posted("form", WM_SYSCOMMAND).With(SC_MINIMIZE)}},
        {"Maximize", SkinFrameButton::Maximize, true,
         {Sent("form", WM_NCLBUTTONDOWN).With(HTMAXBUTTON), Sent("form", WM_LBUTTONUP),
          Sent("form", WM_CAPTURECHANGED), Posted("form", WM_SYSCOMMAND).With(SC_MAXIMIZE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MenuForm form;
        form.Show();
        Pump();
        HWND wnd = form.Wnd();
        const POINT button = FrameButtonCentre(form, c.button);
        POINT release = c.releasedOver ? button : ScreenPoint(wnd, {150, 120});
        ::ScreenToClient(wnd, &release);
        MessageLog log(watched);
        log.Name(wnd, "form");
        ::SendMessageA(wnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HitAt(wnd, button)), MAKELPARAM(button.x, button.y));
        ::SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
        Pump();
        EXPECT_TRUE(SequenceIs(log, c.expected));
    }
}

TEST(SkinFrameSequence, ACommandFromTheSystemMenuRunsOnceTheMenuLoopHasEnded) {
    const std::set<UINT> watched = {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                    WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND, WM_CLOSE};
    // What the menu loop sends its owner, the same for every way in and out.
    const std::vector<ExpectedMessage> menuLoop = {
        Sent("form", WM_ENTERMENULOOP), Sent("form", WM_INITMENU), Sent("form", WM_INITMENUPOPUP),
        Sent("form", WM_UNINITMENUPOPUP), Sent("form", WM_EXITMENULOOP)};
    struct Case {
        const char* how;
        bool byKeyboard;                   // Alt+Space, else a press on the caption's menu button
        WORD choice;                       // VK_UP then Enter chooses Close; Escape dismisses
        std::vector<ExpectedMessage> opening;
        std::vector<ExpectedMessage> after;
    };
    const Case cases[] = {
        {"the menu button, then Close", false, VK_UP, {Sent("form", WM_NCLBUTTONDOWN).With(HTSYSMENU)},
         {Posted("form", WM_SYSCOMMAND).With(SC_CLOSE), Sent("form", WM_CLOSE)}},
        {"Alt+Space, then Close", true, VK_UP, {Sent("form", WM_SYSCOMMAND).With(SC_KEYMENU)},
         {Posted("form", WM_SYSCOMMAND).With(SC_CLOSE), Sent("form", WM_CLOSE)}},
        {"the menu button, then Escape", false, VK_ESCAPE, {Sent("form", WM_NCLBUTTONDOWN).With(HTSYSMENU)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MenuForm form;
        form.Show();
        Pump();
        HWND wnd = form.Wnd();
        ::SetFocus(wnd);
        MessageLog log(watched);
        log.Name(wnd, "form");
        MenuProbe probe(form, [&](HWND menuWindow, HMENU) {
            ::PostMessageA(menuWindow, WM_KEYDOWN, c.choice, 0);
            if (c.choice != VK_ESCAPE) ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
        if (c.byKeyboard) {
            PostAltSpace(wnd);
        } else {
            const POINT button = SystemMenuButtonCentre(form);
            ::SendMessageA(wnd, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(button.x, button.y));
        }
        Pump();
        Pump();
        EXPECT_FALSE(probe.expired);
        std::vector<ExpectedMessage> expected = c.opening;
        expected.insert(expected.end(), menuLoop.begin(), menuLoop.end());
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_TRUE(SequenceIs(log, expected));
    }
}
