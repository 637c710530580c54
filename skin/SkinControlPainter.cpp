/*
 * Draws skinned controls by combining a few painter_ calls: a part for the surface, then text or a
 * glyph in a rectangle worked out from the element's integers, with a default for each integer.
 * Later calls paint over earlier ones, so their order matters. Most methods are handed their
 * element; the menu, popup and hint methods look theirs up by name and report through the result
 * when the skin lacks it, so the caller can tell that nothing was drawn.
 */
#include "skin/SkinControlPainter.h"

#include <algorithm>

namespace {

// DT_NOPREFIX shows an ampersand as typed, which suits data such as edit, list and cell text.
// Button, tab and menu captions use flags without it, so there an ampersand underlines the next
// letter. DT_VCENTER works only together with DT_SINGLELINE.
constexpr UINT kLineText = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// Works on a copy, so the caller's rectangle is untouched. Each side moves by the full amount: a
// width of 50 with dx 4 becomes 42.
RECT Deflate(RECT r, int dx, int dy) {
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    return r;
}

RECT Offset(RECT r, int dx, int dy) {
    ::OffsetRect(&r, dx, dy);
    return r;
}

}  // namespace

void SkinControlPainter::DrawButton(HDC dc, const RECT& r, const SkinElement& button, std::string_view text,
                                    SkinState state) const {
    painter_.DrawPart(dc, r, button, "Face", state);
    RECT textRect = painter_.Inside(button, "Face", r);
    // A pressed button's caption sinks by a pixel.
    if (state == SkinState::Down) textRect = Offset(textRect, 1, 1);
    painter_.DrawText(dc, textRect, button, text, state, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
}

void SkinControlPainter::DrawMenuButton(HDC dc, const RECT& r, const SkinElement& button, std::string_view text,
                                        SkinState state) const {
    painter_.DrawPart(dc, r, button, "Face", state);
    const RECT inner = painter_.Inside(button, "Face", r);
    const int arrowWidth = button.Int("ArrowWidth", 14);
    // The arrow takes its width from the right end and the caption gets the rest. With an inner
    // width of 80 and the default 14, the caption covers 0 to 66 and the arrow 66 to 80. When
    // pressed, both move together.
    RECT arrow{inner.right - arrowWidth, inner.top, inner.right, inner.bottom};
    RECT textRect{inner.left, inner.top, arrow.left, inner.bottom};
    if (state == SkinState::Down) {
        arrow = Offset(arrow, 1, 1);
        textRect = Offset(textRect, 1, 1);
    }
    painter_.DrawGlyph(dc, arrow, button, "Arrow", state);
    painter_.DrawText(dc, textRect, button, text, state, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
}

void SkinControlPainter::DrawPanel(HDC dc, const RECT& r, const SkinElement& panel) const {
    // DrawPart reports whether it drew the part; when it did not, the background fill keeps old
    // pixels from showing through. The edit, combo, list and tab client methods use the same
    // fallback.
    if (!painter_.DrawPart(dc, r, panel, "Frame", SkinState::Normal)) painter_.FillBackground(dc, r, panel);
}

RECT SkinControlPainter::DrawEditFrame(HDC dc, const RECT& r, const SkinElement& edit, SkinState state) const {
    if (!painter_.DrawPart(dc, r, edit, "Frame", state)) painter_.FillBackground(dc, r, edit);
    const RECT inner = painter_.Inside(edit, "Frame", r);
    const int padding = edit.Int("Padding", 4);
    // The sides are measured from the outer rectangle and only top and bottom from the frame's
    // inside. With padding 4, a width of 100 gives 4 to 96; a width of 6 gives 4 to 4, since the
    // maximum keeps the right edge from passing the left.
    return RECT{r.left + padding, inner.top, std::max(r.left + padding, r.right - padding), inner.bottom};
}

void SkinControlPainter::DrawEdit(HDC dc, const RECT& r, const SkinElement& edit, std::string_view text,
                                  SkinState state) const {
    const RECT textRect = DrawEditFrame(dc, r, edit, state);
    // Of the states only Disabled reaches the text; the others change the frame alone.
    painter_.DrawText(dc, textRect, edit, text, state == SkinState::Disabled ? state : SkinState::Normal,
                      kLineText | DT_LEFT);
}

RECT SkinControlPainter::ComboButtonRect(const SkinElement& combo, const RECT& r) const {
    // Inside the frame's rounded border, at the right.
    const int width = combo.Int("ButtonWidth", 18);
    // With the default width and r from 0 to 100, the button runs from 80 to 98. In a very narrow
    // combo the left edge stops at r.left.
    return RECT{std::max(r.left, r.right - 2 - width), r.top + 2, r.right - 2, r.bottom - 2};
}

void SkinControlPainter::DrawComboBox(HDC dc, const RECT& r, const SkinElement& combo, std::string_view text,
                                      SkinState state, SkinState buttonState, bool highlight) const {
    if (!painter_.DrawPart(dc, r, combo, "Frame", state)) painter_.FillBackground(dc, r, combo);
    const RECT button = ComboButtonRect(combo, r);
    const RECT inner = painter_.Inside(combo, "Frame", r);
    const int padding = combo.Int("Padding", 4);
    // Ends one pixel short of the button: with a button at 80 and the default padding, the text
    // runs from 4 to 79.
    RECT textRect{r.left + padding, inner.top, std::max<LONG>(r.left + padding, button.left - 1), inner.bottom};
    const SkinState textState = state == SkinState::Disabled ? state : SkinState::Normal;
    // The band starts at the frame's inner edge, not at the text, so the left padding is coloured
    // too. It is painted before the text, which would otherwise be covered. A disabled combo takes
    // the other branch and shows no highlight.
    if (highlight && state != SkinState::Disabled) {
        painter_.Fill(dc, RECT{inner.left, textRect.top, textRect.right, textRect.bottom},
                      painter_.Color(combo, "SelectedColor", ::GetSysColor(COLOR_HIGHLIGHT)));
        painter_.DrawTextWith(dc, textRect, text, painter_.Font(combo),
                              painter_.Color(combo, "SelectedFontColor", ::GetSysColor(COLOR_HIGHLIGHTTEXT)),
                              kLineText | DT_LEFT);
    } else {
        painter_.DrawText(dc, textRect, combo, text, textState, kLineText | DT_LEFT);
    }
    // A disabled combo overrides the button's own state, so the button and arrow look disabled
    // whatever buttonState says.
    const SkinState arrowState = state == SkinState::Disabled ? SkinState::Disabled : buttonState;
    painter_.DrawPart(dc, button, combo, "Button", arrowState);
    painter_.DrawGlyph(dc, buttonState == SkinState::Down ? Offset(button, 0, 1) : button, combo, "Arrow", arrowState);
}

void SkinControlPainter::DrawListFrame(HDC dc, const RECT& r, const SkinElement& list) const {
    if (!painter_.DrawPart(dc, r, list, "Frame", SkinState::Normal)) painter_.FillBackground(dc, r, list);
}

void SkinControlPainter::DrawListItem(HDC dc, const RECT& r, const SkinElement& list, std::string_view text,
                                      SkinState state) const {
    if (!painter_.DrawPart(dc, r, list, "Item", state)) painter_.FillBackground(dc, r, list);
    // Padding applies at the sides only; the full row height stays available for centring the
    // text.
    painter_.DrawText(dc, Deflate(r, list.Int("Padding", 4), 0), list, text, state, kLineText | DT_LEFT);
}

int SkinControlPainter::TabWidth(HDC dc, const SkinElement& tab, std::string_view text) const {
    // Measured in the chosen tab's font, so a tab keeps its width when chosen.
    const std::string_view font = tab.FindFont("ActiveFont") ? "ActiveFont" : "Font";
    // Padding counts once for each side: a text 40 wide with the default 12 gives a tab of 64.
    return painter_.MeasureText(dc, tab, text, font).cx + 2 * tab.Int("TabPadding", 12);
}

// Fills the whole rectangle, so it has to come before the DrawTab calls for tabs lying in it.
void SkinControlPainter::DrawTabStrip(HDC dc, const RECT& r, const SkinElement& tab) const {
    painter_.FillBackground(dc, r, tab);
}

void SkinControlPainter::DrawTabClient(HDC dc, const RECT& r, const SkinElement& tab) const {
    if (!painter_.DrawPart(dc, r, tab, "Client", SkinState::Normal)) painter_.FillBackground(dc, r, tab);
}

void SkinControlPainter::DrawTab(HDC dc, const RECT& r, const SkinElement& tab, std::string_view text,
                                 SkinState state) const {
    painter_.DrawPart(dc, r, tab, "Tab", state);
    // Tabs not chosen stand two pixels lower than the chosen one.
    const RECT textRect = state == SkinState::Active ? Offset(r, 0, 1) : Offset(r, 0, 2);
    painter_.DrawText(dc, textRect, tab, text, state, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
}

void SkinControlPainter::DrawCheckBox(HDC dc, const RECT& r, const SkinElement& check, std::string_view text,
                                      SkinState state, bool checked) const {
    const char* part = checked ? "Checked" : "Box";
    // The box column is as wide as the part itself, so the label follows the skin's artwork. A box
    // 13 wide with the default gap of 6 puts the text 19 pixels from the left. If the checked and
    // unchecked parts differ in width, the label moves when the box is toggled.
    const SIZE box = painter_.PartSize(check, part, state);
    const RECT boxRect{r.left, r.top, r.left + box.cx, r.bottom};
    painter_.DrawGlyph(dc, boxRect, check, part, state);
    const RECT textRect{boxRect.right + check.Int("TextGap", 6), r.top, r.right, r.bottom};
    painter_.DrawText(dc, textRect, check, text, state == SkinState::Disabled ? state : SkinState::Normal,
                      kLineText | DT_LEFT);
}

void SkinControlPainter::DrawGridTitle(HDC dc, const RECT& r, const SkinElement& grid, std::string_view text,
                                       SkinState state, UINT align) const {
    painter_.DrawPart(dc, r, grid, "Title", state);
    const RECT textRect = Deflate(r, grid.Int("CellPadding", 3), 0);
    // The title sits one pixel above centre. Without a TitleFontColor it takes the grid's normal
    // text colour. The caller's align is added to the flags, and as DT_LEFT is zero, passing 0
    // aligns left.
    painter_.DrawTextWith(dc, Offset(textRect, 0, -1), text, painter_.Font(grid, "TitleFont"),
                          painter_.Color(grid, "TitleFontColor", painter_.TextColor(grid, SkinState::Normal)),
                          kLineText | align);
}

void SkinControlPainter::DrawGridCorner(HDC dc, const RECT& r, const SkinElement& grid) const {
    // A skin without a Corner part gets the Title part here, so the corner matches the column
    // headings.
    if (!painter_.DrawPart(dc, r, grid, "Corner", SkinState::Normal)) painter_.DrawPart(dc, r, grid, "Title", SkinState::Normal);
}

void SkinControlPainter::DrawGridIndicator(HDC dc, const RECT& r, const SkinElement& grid, SkinRowMarker marker) const {
    painter_.DrawPart(dc, r, grid, "Indicator", SkinState::Normal);
    // A marker other than these three leaves glyph null, and the row shows just the indicator's
    // background.
    const char* glyph = marker == SkinRowMarker::Current   ? "Current"
                        : marker == SkinRowMarker::Editing ? "Editing"
                        : marker == SkinRowMarker::Inserting ? "Inserting"
                                                             : nullptr;
    // Leaves out the last column and row, the same pixels that DrawGridCell gives to its grid
    // lines.
    if (glyph) painter_.DrawGlyph(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, grid, glyph, SkinState::Normal);
}

void SkinControlPainter::DrawGridCell(HDC dc, const RECT& r, const SkinElement& grid, std::string_view text,
                                      SkinCellState state, UINT align, bool alternateRow) const {
    const COLORREF background = painter_.Color(grid, "Color", RGB(255, 255, 255));
    // Each colour falls back on a broader one: without AltRowColor the alternate rows look like
    // the others, and without Color the background is white.
    COLORREF fill = alternateRow ? painter_.Color(grid, "AltRowColor", background) : background;
    COLORREF ink = painter_.TextColor(grid, SkinState::Normal);
    // Selected and Focused replace both colours, so the alternate row shade shows only in cells in
    // neither state.
    if (state == SkinCellState::Selected) {
        fill = painter_.Color(grid, "SelectedColor", ::GetSysColor(COLOR_HIGHLIGHT));
        ink = painter_.Color(grid, "SelectedFontColor", ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (state == SkinCellState::Focused) {
        fill = painter_.Color(grid, "FocusedColor", ::GetSysColor(COLOR_HIGHLIGHT));
        ink = painter_.Color(grid, "FocusedFontColor", ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const COLORREF line = painter_.Color(grid, "LineColor", ::GetSysColor(COLOR_BTNFACE));
    // The last column and row of r are kept for the grid lines. For r of 80 by 20 the fill covers
    // 79 by 19, the right line takes column 79 at full height, and the bottom line takes row 19 up
    // to column 79, so the areas meet without overlapping.
    const RECT cell{r.left, r.top, r.right - 1, r.bottom - 1};
    painter_.Fill(dc, cell, fill);
    painter_.Fill(dc, RECT{cell.right, r.top, r.right, r.bottom}, line);
    painter_.Fill(dc, RECT{r.left, cell.bottom, cell.right, r.bottom}, line);
    painter_.DrawTextWith(dc, Deflate(cell, grid.Int("CellPadding", 3), 0), text, painter_.Font(grid), ink,
                          kLineText | align);
}

void SkinControlPainter::DrawScrollBar(HDC dc, const SkinElement& bar, const SkinScrollBarLayout& layout,
                                       const SkinScrollBarStates& states) const {
    // When the bar is disabled, the states passed for the arrows are ignored and every part that
    // is drawn with a state uses Disabled.
    const SkinState trackState = states.enabled ? SkinState::Normal : SkinState::Disabled;
    painter_.DrawPart(dc, layout.track, bar, "Track", trackState);
    const char* decreaseArrow = layout.vertical ? "ArrowUp" : "ArrowLeft";
    const char* increaseArrow = layout.vertical ? "ArrowDown" : "ArrowRight";
    const SkinState decrease = states.enabled ? states.decrease : SkinState::Disabled;
    const SkinState increase = states.enabled ? states.increase : SkinState::Disabled;
    painter_.DrawPart(dc, layout.decrease, bar, "Button", decrease);
    painter_.DrawGlyph(dc, layout.decrease, bar, decreaseArrow, decrease);
    painter_.DrawPart(dc, layout.increase, bar, "Button", increase);
    painter_.DrawGlyph(dc, layout.increase, bar, increaseArrow, increase);
    // Comes after the track because it lies on top of it. A disabled bar, or a layout without a
    // thumb, shows the bare track.
    if (states.enabled && layout.HasThumb()) painter_.DrawPart(dc, layout.thumb, bar, "Thumb", states.thumb);
    // A corner of zero width means the layout has none.
    if (layout.corner.right > layout.corner.left) painter_.DrawPart(dc, layout.corner, bar, "Corner", SkinState::Normal);
}

void SkinControlPainter::DrawSpinButton(HDC dc, const RECT& r, const SkinElement& spin, bool up, SkinState state) const {
    painter_.DrawPart(dc, r, spin, "Button", state);
    // Only the arrow sinks by a pixel when pressed; the button face keeps its place.
    painter_.DrawGlyph(dc, state == SkinState::Down ? Offset(r, 0, 1) : r, spin, up ? "ArrowUp" : "ArrowDown", state);
}

bool SkinControlPainter::DrawPopupFrame(HDC dc, const RECT& r) const {
    const SkinElement* popup = painter_.Find("POPUPWINDOW");
    // False covers both a skin without the section and a section whose Frame was not drawn.
    return popup && painter_.DrawPart(dc, r, *popup, "Frame", SkinState::Normal);
}

int SkinControlPainter::MenuItemHeight(bool separator) const {
    const SkinElement* item = painter_.Find("menuitem");
    if (!item) return separator ? 8 : 20;
    // An item's height passes through TextRowHeight, while a separator holds no text and uses its
    // number as it stands. The default of 7 applies when the element lacks the key; the 8 above
    // applies when the whole element is missing.
    return separator ? item->Int("SeparatorHeight", 7) : painter_.TextRowHeight(item->Int("Height", 20));
}

bool SkinControlPainter::DrawMenuItem(HDC dc, const RECT& r, std::string_view text, SkinState state, bool checked,
                                      bool submenu) const {
    const SkinElement* item = painter_.Find("menuitem");
    // Returns before anything is painted, so the caller can draw the whole item itself.
    if (!item) return false;
    painter_.DrawPart(dc, r, *item, "Item", state);
    // TextLeft and TextRight are reserved even without a check mark or arrow, so captions line up
    // down the menu. In an item 200 wide with the defaults, the check has 0 to 24, the text 24 to
    // 184 and the arrow 184 to 200.
    const int textLeft = item->Int("TextLeft", 24);
    if (checked) painter_.DrawGlyph(dc, RECT{r.left, r.top, r.left + textLeft, r.bottom}, *item, "Check", state);
    const int textRight = item->Int("TextRight", 16);
    if (submenu) painter_.DrawGlyph(dc, RECT{r.right - textRight, r.top, r.right, r.bottom}, *item, "Arrow", state);
    painter_.DrawText(dc, RECT{r.left + textLeft, r.top, r.right - textRight, r.bottom}, *item, text, state,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    return true;
}

bool SkinControlPainter::DrawMenuSeparator(HDC dc, const RECT& r) const {
    const SkinElement* item = painter_.Find("menuitem");
    return item && painter_.DrawPart(dc, r, *item, "Separator", SkinState::Normal);
}

SIZE SkinControlPainter::HintSize(HDC dc, std::string_view text) const {
    const SkinElement* hint = painter_.Find("HINTWINDOW");
    // A zero size tells the caller that the skin has no hint window.
    if (!hint) return SIZE{0, 0};
    SIZE size = painter_.MeasureText(dc, *hint, text);
    // Measures the frame's border by asking for the inside of a trial 100 by 100 rectangle; what
    // is missing from 100 is border. If the inside is 96 by 96, the border adds 4 and the default
    // padding 6, so a text of 60 by 13 needs 70 by 23.
    const RECT frame = painter_.Inside(*hint, "Frame", RECT{0, 0, 100, 100});
    const int padding = hint->Int("Padding", 3);
    size.cx += 100 - (frame.right - frame.left) + 2 * padding;
    size.cy += 100 - (frame.bottom - frame.top) + 2 * padding;
    return size;
}

bool SkinControlPainter::DrawHint(HDC dc, const RECT& r, std::string_view text) const {
    const SkinElement* hint = painter_.Find("HINTWINDOW");
    if (!hint) return false;
    painter_.DrawPart(dc, r, *hint, "Frame", SkinState::Normal);
    const int padding = hint->Int("Padding", 3);
    // Only the sides are deflated. The vertical padding included by HintSize ends up above and
    // below the text because the line is centred. Padding must use the same key and default in
    // both methods, or the text no longer fits the size that was measured.
    painter_.DrawText(dc, Deflate(painter_.Inside(*hint, "Frame", r), padding, 0), *hint, text, SkinState::Normal,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    return true;
}
