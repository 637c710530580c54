// The skinned popup menu dropped by its menu button with real mouse and key input: the menu
// window shows the skin's POPUPWINDOW frame around its items, and the item chosen runs once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "skin/GridClasses.h"
#include "skin/MenuItem.h"
#include "skin/SkinClasses.h"
#include "skin/SkinMenuSpeedButton.h"
#include "skin/SkinPainter.h"
#include "skin/TbsSkinData.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MenuForm.h"
#include "tests/support/ShownMenu.h"
#include "tests/support/SkinnedDefinition.h"
#include "tests/support/TimerScript.h"

namespace {

const std::string kMenuForm = std::string(R"(object MenuForm: TForm
  Left = 40
  Top = 40
  ClientWidth = 300
  ClientHeight = 200
)") + kSkinComponents + R"(  object bsSkinMenuSpeedButton1: TbsSkinMenuSpeedButton
    SkinData = bsSkinData1
    SkinDataName = 'toolmenubutton'
    Left = 20
    Top = 8
    Width = 67
    Height = 25
    Caption = 'Add'
    SkinPopupMenu = bsSkinPopupMenu1
  end
  object bsSkinPopupMenu1: TbsSkinPopupMenu
    SkinData = bsSkinData1
)" + kConditionMenuItems + R"(  end
end
)";

class SkinnedMenuForm : public MenuForm {
public:
    SkinnedMenuForm()
        : MenuForm(kMenuForm.c_str(), {&FrameworkComponentClasses(), &SkinComponentClasses(), &GridComponentClasses()}) {}
};

void Pump(DWORD ms) {
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(1);
    } while (::GetTickCount() - start < ms);
}

void MouseInput(DWORD flags, POINT screen = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = screen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = screen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof input);
}

void ClickAt(POINT screen) {
    MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
    MouseInput(MOUSEEVENTF_LEFTDOWN);
    MouseInput(MOUSEEVENTF_LEFTUP);
}

void PressKey(WORD vk) {
    INPUT inputs[] = {KeyInput(vk, false), KeyInput(vk, true)};
    ::SendInput(2, inputs, sizeof(INPUT));
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// What the open menu window shows: its items (in order, with their screen rectangles) and the
// pixels around them that break the skin's frame.
struct SeenMenu {
    std::vector<std::string> captions;
    std::vector<RECT> items;
    int framePixels = 0;
    std::vector<std::string> faults;  // the first few, "x,y: colour, expected colour"
};

std::string Hex(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The generated skin's frame is a one-pixel outline in the colour of its picture's corner,
// around the frame's Color: so the window's outermost ring must be that outline, and whatever
// lies inside the frame's margins and outside the items must be the Color.
SeenMenu Look(HWND menuWnd, const SkinPainter& painter) {
    SeenMenu seen;
    const SkinElement& popup = *painter.Find("POPUPWINDOW");
    const SkinPart& frame = *popup.FindPart("Frame");
    const SkinRect source = frame.Rect(SkinState::Normal);
    const SkinColor corner = painter.GetSkin().Pictures()[frame.Picture()].ColorAt(source.x, source.y);
    const COLORREF outline = SkinPainter::ToColorRef(corner);
    const COLORREF fill = painter.Color(popup, "Color", CLR_INVALID);
    const SkinMargins margins = frame.Margins();

    HMENU menu = ShownMenu(menuWnd);
    const std::vector<ShownMenuItem> shown = menu ? ShownMenuItems(menu) : std::vector<ShownMenuItem>{};
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        seen.captions.push_back(reinterpret_cast<const TMenuItem*>(shown[i].data)->Caption());
        RECT r{};
        ::GetMenuItemRect(menuWnd, menu, i, &r);
        seen.items.push_back(r);
    }
    RECT window;
    ::GetWindowRect(menuWnd, &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    HDC dc = ::GetWindowDC(menuWnd);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const POINT screen{window.left + x, window.top + y};
            bool onItem = false;
            for (const RECT& r : seen.items) onItem = onItem || ::PtInRect(&r, screen);
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool inMargins = x < margins.left || y < margins.top || x >= w - margins.right ||
                                   y >= h - margins.bottom;
            if (onItem || (inMargins && !ring)) continue;
            const COLORREF expected = ring ? outline : fill;
            const COLORREF c = ::GetPixel(dc, x, y);
            ++seen.framePixels;
            if (c != expected && seen.faults.size() < 5)
                seen.faults.push_back(std::to_string(x) + "," + std::to_string(y) + ": " + Hex(c) + ", expected " +
                                      Hex(expected));
        }
    }
    ::ReleaseDC(menuWnd, dc);
    return seen;
}

TEST(SkinPopupMenu, TheMenuShowsTheSkinFrameAndTheChosenItemRunsOnce) {
    struct Case {
        const char* how;
        bool byMouse;  // else Down, Down, Enter
        const char* chosen;
    } cases[] = {{"a click on the third item", true, "OR1"}, {"Down, Down, Enter", false, "AND1"}};
    // The pointer goes back where it was: a menu a later test opens under it would follow it
    // rather than that test's keys.
    struct PointerKept {
        POINT at;
        PointerKept() { ::GetCursorPos(&at); }
        ~PointerKept() { MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at); }
    } pointer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SkinnedMenuForm form;
        form.Show();
        Pump(50);
        auto* button = form.Find<TbsSkinMenuSpeedButton>("bsSkinMenuSpeedButton1");
        const SkinPainter& painter = *form.Find<TbsSkinData>("bsSkinData1")->Painter();
        RECT buttonRect;
        ::GetWindowRect(button->Handle(), &buttonRect);

        SeenMenu seen;
        bool downWhileOpen = false;
        TimerScript script({[&] {
                                HWND menu = ShownMenuWindow();
                                if (!menu) return;
                                downWhileOpen = button->Down();
                                seen = Look(menu, painter);
                                if (c.byMouse && seen.items.size() == 3)
                                    MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Centre(seen.items[2]));
                            },
                            [&] {
                                if (c.byMouse) {
                                    if (seen.items.size() == 3) ClickAt(Centre(seen.items[2]));
                                } else {
                                    for (WORD key : {VK_DOWN, VK_DOWN, VK_RETURN}) PressKey(key);
                                }
                            },
                            [] { ::EndMenu(); }});  // a close that never came fails, not hangs
        ClickAt(Centre(buttonRect));
        for (int i = 0; i < 30 && !script.Finished(); ++i) Pump(20);
        Pump(50);

        EXPECT_EQ(seen.captions, (std::vector<std::string>{"WHERE", "AND", "OR"}));
        EXPECT_GT(seen.framePixels, 0);
        EXPECT_EQ(seen.faults, std::vector<std::string>{}) << "pixels around the items";
        EXPECT_TRUE(downWhileOpen);
        EXPECT_FALSE(button->Down());
        EXPECT_EQ(form.chosen, (std::vector<std::string>{c.chosen}));
    }
}

}  // namespace
