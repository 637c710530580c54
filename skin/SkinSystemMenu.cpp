/*
 * Builds a window's system menu from its state and draws it with the skin, or with system colours
 * and a font of its own when the skin has no "menuitem" element. Build gives each native item its
 * index in items_ as item data, and ItemOf turns that index back into an entry for measuring and
 * drawing. Track shows the menu and returns the command without running it. Meanwhile the owner's
 * window procedure has to pass messages to HandleOwnerMessage, which also answers mnemonic keys.
 */
#include "skin/SkinSystemMenu.h"

#include <cctype>

#include "skin/SkinControlPainter.h"
#include "skin/SkinPainter.h"

namespace {

// The plain look, for a menu skin without menu items.
constexpr int kPlainItemHeight = 20;
constexpr int kPlainSeparatorHeight = 8;
constexpr int kPlainTextLeft = 24;
constexpr int kPlainTextRight = 16;
constexpr int kShortcutGap = 16;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// The letter after the single '&' of a caption, or 0.
char Mnemonic(const std::string& caption) {
    // The bound leaves out a trailing '&', which has no letter after it.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1];
        // Skips both halves of "&&", a literal ampersand, so "A&&B&C" yields C.
        ++i;
    }
    return 0;
}

SkinState ItemState(const DRAWITEMSTRUCT& draw) {
    // Disabled goes first, since a grayed item can still be selected with the keyboard.
    if (draw.itemState & (ODS_DISABLED | ODS_GRAYED)) return SkinState::Disabled;
    return (draw.itemState & ODS_SELECTED) ? SkinState::Hot : SkinState::Normal;
}

}  // namespace

// A painter without "menuitem" is dropped here, so a non-null painter_ guarantees that the element
// can be found. The painter is kept by pointer and must outlive the menu.
SkinSystemMenu::SkinSystemMenu(const SkinPainter* painter, const SkinWindowState& state)
    : painter_(painter && painter->Find("menuitem") ? painter : nullptr), menu_(::CreatePopupMenu()) {
    if (!painter_) plainFont_.reset(::CreateFontA(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                  DEFAULT_PITCH | FF_SWISS, "Arial"));
    Build(state);
}

void SkinSystemMenu::Build(const SkinWindowState& s) {
    // Moving and rolling up are offered just for a window that is neither maximized nor minimized.
    // A maximized one gets Restore, Minimize and Close enabled; a rolled-up one can also be
    // restored and has Roll Up checked.
    const bool normal = !s.maximized && !s.minimized;
    // Command 0 marks the separator, and the other methods test for it. The order is also the
    // order on screen.
    items_ = {
        {SC_RESTORE, "&Restore", "", s.maximized || s.minimized || s.rolledUp, false},
        {SC_MOVE, "&Move", "", normal, false},
        {SC_MINIMIZE, "Mi&nimize", "", !s.minimized, false},
        {SC_MAXIMIZE, "Ma&ximize", "", !s.maximized, false},
        {kSkinScRollUp, "R&oll Up", "", normal, s.rolledUp},
        {0, "", "", true, false},
        {SC_CLOSE, "&Close", "Alt+F4", true, false},
    };
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // The caption is kept with the owner-drawn item so the menu can read and match it.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        // A separator has no caption, so MIIM_STRING is left out for it.
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA | (item.command ? MIIM_STRING : 0);
        info.fType = MFT_OWNERDRAW | (item.command ? 0 : MFT_SEPARATOR);
        info.fState = (item.enabled ? MFS_ENABLED : MFS_GRAYED) | (item.checked ? MFS_CHECKED : 0);
        info.wID = item.command;
        // Insertion is by position in list order, so this index is also the item's menu position,
        // which MenuChar relies on.
        info.dwItemData = i;
        // The field is non-const because the same structure serves for reading items; inserting
        // only reads the text.
        info.dwTypeData = const_cast<char*>(item.caption.c_str());
        ::InsertMenuItemA(menu_.get(), static_cast<UINT>(i), TRUE, &info);
    }
}

UINT SkinSystemMenu::Track(HWND owner, POINT at, bool rightButton) {
    // With TPM_RETURNCMD the result is the chosen command, or 0 when the menu is dismissed.
    // TPM_RIGHTBUTTON lets either mouse button choose an item.
    const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | (rightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    return static_cast<UINT>(::TrackPopupMenu(menu_.get(), flags, at.x, at.y, 0, owner, nullptr));
}

bool SkinSystemMenu::HandleOwnerMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) const {
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // The measure message carries no menu handle, so the item is recognized by control type
        // and index range. The check also lets Measure dereference ItemOf.
        if (measure->CtlType != ODT_MENU || !ItemOf(measure->itemData)) return false;
        Measure(*measure);
        result = TRUE;
        return true;
    }
    if (msg == WM_DRAWITEM) {
        const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // For a menu, hwndItem holds the menu handle rather than a window.
        if (draw->CtlType != ODT_MENU || reinterpret_cast<HMENU>(draw->hwndItem) != menu_.get()) return false;
        Draw(*draw);
        result = TRUE;
        return true;
    }
    // The low word of wParam is the character typed and lParam is the menu it was typed in.
    if (msg == WM_MENUCHAR && reinterpret_cast<HMENU>(lp) == menu_.get()) {
        result = MenuChar(static_cast<char>(LOWORD(wp)));
        return true;
    }
    return false;
}

const SkinSystemMenu::Item* SkinSystemMenu::ItemOf(ULONG_PTR data) const {
    // The data is unsigned, so one comparison covers the whole range.
    return data < items_.size() ? &items_[data] : nullptr;
}

SIZE SkinSystemMenu::TextSize(HDC dc, const std::string& text) const {
    HFONT font = painter_ ? painter_->Font(*painter_->Find("menuitem")) : plainFont_.get();
    SelectedObject selected(dc, font);
    // DT_CALCRECT draws nothing and only grows this box. Prefixes are processed, so the '&' of a
    // caption adds no width.
    RECT box{0, 0, 0, 0};
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_CALCRECT);
    return {box.right - box.left, box.bottom - box.top};
}

void SkinSystemMenu::Measure(MEASUREITEMSTRUCT& measure) const {
    const Item& item = *ItemOf(measure.itemData);
    const SkinElement* element = painter_ ? painter_->Find("menuitem") : nullptr;
    if (!item.command) {
        // Width 0 leaves the menu's width to the text items.
        measure.itemWidth = 0;
        measure.itemHeight = element ? SkinControlPainter(*painter_).MenuItemHeight(true) : kPlainSeparatorHeight;
        return;
    }
    WindowDc screen(nullptr);
    int width = TextSize(screen.get(), item.caption).cx;
    // In the plain look, a caption of 40 and a shortcut of 45 pixels need 40 + 16 + 45 + 24 + 16 =
    // 141.
    if (!item.shortcut.empty()) width += kShortcutGap + TextSize(screen.get(), item.shortcut).cx;
    width += element ? element->Int("TextLeft", 24) + element->Int("TextRight", 16) : kPlainTextLeft + kPlainTextRight;
    measure.itemWidth = static_cast<UINT>(width);
    measure.itemHeight = element ? SkinControlPainter(*painter_).MenuItemHeight(false) : kPlainItemHeight;
}

void SkinSystemMenu::Draw(const DRAWITEMSTRUCT& draw) const {
    const Item* item = ItemOf(draw.itemData);
    if (!item) return;
    if (!painter_) return DrawPlain(draw, *item);
    SkinControlPainter controls(*painter_);
    if (!item->command) {
        controls.DrawMenuSeparator(draw.hDC, draw.rcItem);
        return;
    }
    const SkinState state = ItemState(draw);
    controls.DrawMenuItem(draw.hDC, draw.rcItem, item->caption, state, (draw.itemState & ODS_CHECKED) != 0, false);
    if (item->shortcut.empty()) return;
    const SkinElement& element = *painter_->Find("menuitem");
    // The shortcut shares the caption's rectangle but is aligned right; Measure left the gap that
    // keeps the two apart.
    const RECT text{draw.rcItem.left + element.Int("TextLeft", 24), draw.rcItem.top,
                    draw.rcItem.right - element.Int("TextRight", 16), draw.rcItem.bottom};
    painter_->DrawText(draw.hDC, text, element, item->shortcut, state, kTextFormat | DT_RIGHT | DT_NOPREFIX);
}

void SkinSystemMenu::DrawPlain(const DRAWITEMSTRUCT& draw, const Item& item) const {
    HDC dc = draw.hDC;
    RECT r = draw.rcItem;
    const SkinState state = ItemState(draw);
    // A disabled item under the selection keeps the menu background.
    const bool highlighted = state == SkinState::Hot;
    ::FillRect(dc, &r, ::GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (!item.command) {
        // Two pixels high around the middle: an item from 100 to 108 gets 103 to 105. BF_TOP then
        // draws just the upper edge as the etched line.
        RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (draw.itemState & ODS_CHECKED) {
        // A 16 x 16 box centred vertically: an item from 100 to 120 puts it at 102 to 118. It ends
        // 20 pixels in, left of the text at 24.
        RECT box{r.left + 4, r.top + (r.bottom - r.top - 16) / 2, r.left + 20, r.top + (r.bottom - r.top + 16) / 2};
        ::DrawFrameControl(dc, &box, DFC_MENU, DFCS_MENUCHECK);
    }
    SelectedObject font(dc, plainFont_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(state == SkinState::Disabled ? COLOR_GRAYTEXT
                                     : highlighted             ? COLOR_HIGHLIGHTTEXT
                                                               : COLOR_MENUTEXT));
    RECT text{r.left + kPlainTextLeft, r.top, r.right - kPlainTextRight, r.bottom};
    ::DrawTextA(dc, item.caption.c_str(), -1, &text, kTextFormat | DT_LEFT);
    // DT_NOPREFIX draws an '&' in a shortcut as it is.
    if (!item.shortcut.empty()) ::DrawTextA(dc, item.shortcut.c_str(), -1, &text, kTextFormat | DT_RIGHT | DT_NOPREFIX);
}

// Owner-drawn items may leave mnemonics to their owner: the letter after '&' runs its item.
LRESULT SkinSystemMenu::MenuChar(char key) const {
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF.
    const int wanted = std::toupper(static_cast<unsigned char>(key));
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const char letter = Mnemonic(item.caption);
        // The separator and grayed items are passed over. The low word of the answer is the item's
        // position: 'x' matches "Ma&ximize" and returns 3 with MNC_EXECUTE.
        if (item.command && item.enabled && letter && std::toupper(static_cast<unsigned char>(letter)) == wanted)
            return MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
    }
    // MNC_IGNORE discards the key and leaves the menu open.
    return MAKELRESULT(0, MNC_IGNORE);
}
