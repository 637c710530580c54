#pragma once
// The skin form's system menu. The window has no system menu of its own once the skin form
// has taken its caption away, so this one offers the window commands: Restore, Move,
// Minimize, Maximize, Roll Up (checked while rolled up), a separator and Close, each enabled
// as the window's state allows. Its items are owner-drawn with the menu skin's "menuitem"
// object, or plainly in Arial 14 px, 20 px high, when the menu skin has none. The chosen item
// comes back as the WM_SYSCOMMAND code that performs it.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Win32Handle.h"

class SkinPainter;

// The roll-up toggle has no system code: it uses the range below 0xF000 that windows keep for
// their own system-menu commands (low four bits clear, as the system expects).
constexpr UINT kSkinScRollUp = 0x0110;

struct SkinWindowState {
    bool maximized = false;
    bool minimized = false;
    bool rolledUp = false;
};

class SkinSystemMenu {
public:
    // `painter` is the menu skin's, or nullptr for the plain look.
    SkinSystemMenu(const SkinPainter* painter, const SkinWindowState& state);

    // Shows the menu with its top-left at `at` (screen pixels) for `owner` and waits for it to
    // close. Returns the chosen WM_SYSCOMMAND code, or 0. While it is up the owner's procedure
    // passes its messages to HandleOwnerMessage.
    UINT Track(HWND owner, POINT at, bool rightButton);
    // Measures and draws the items and answers their mnemonics; true when `msg` was the menu's.
    bool HandleOwnerMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) const;

private:
    struct Item {
        UINT command = 0;  // 0: the separator
        std::string caption;
        std::string shortcut;
        bool enabled = true;
        bool checked = false;
    };

    void Build(const SkinWindowState& state);
    const Item* ItemOf(ULONG_PTR data) const;
    void Measure(MEASUREITEMSTRUCT& measure) const;
    void Draw(const DRAWITEMSTRUCT& draw) const;
    void DrawPlain(const DRAWITEMSTRUCT& draw, const Item& item) const;
    LRESULT MenuChar(char key) const;
    SIZE TextSize(HDC dc, const std::string& text) const;

    const SkinPainter* painter_;  // null: the plain look
    std::vector<Item> items_;
    UniqueMenu menu_;
    UniqueFont plainFont_;
};
