#pragma once
// The skinned controls' drawing, built on SkinPainter's parts: one call per visible piece of
// a control, in the element's fonts and colours. Controls keep their own state and layout
// (which item is hot, where each column starts) and pass the state to draw.
//
// States: a control passes Disabled when disabled, else Down while pressed, else Hot under
// the mouse, else Focused with the focus, else Normal. Lists and tabs use Active for the
// chosen item. Drawing order for a page control: strip, client, then the tabs (a tab's
// rectangle ends one pixel into the client, so the chosen tab opens into the page).
#include "skin/SkinPainter.h"
#include "skin/SkinScrollBarLayout.h"

#include <windows.h>

#include <string_view>

enum class SkinCellState { Normal, Selected, Focused };
enum class SkinRowMarker { None, Current, Editing, Inserting };

struct SkinScrollBarStates {
    bool enabled = true;
    SkinState decrease = SkinState::Normal;
    SkinState increase = SkinState::Normal;
    SkinState thumb = SkinState::Normal;
};

class SkinControlPainter {
public:
    explicit SkinControlPainter(const SkinPainter& painter) : painter_(painter) {}
    const SkinPainter& Painter() const { return painter_; }

    // "button": face and centred caption ('&' marks an accelerator, as on plain buttons).
    void DrawButton(HDC dc, const RECT& r, const SkinElement& button, std::string_view text, SkinState state) const;
    // "toolmenubutton", "menubutton": a button with a drop-down arrow at the right.
    void DrawMenuButton(HDC dc, const RECT& r, const SkinElement& button, std::string_view text, SkinState state) const;
    // "panel", "groupbox", "tabsheet": background and border; no caption.
    void DrawPanel(HDC dc, const RECT& r, const SkinElement& panel) const;

    // "edit", "memo": frame and background; returns the rectangle for the text.
    RECT DrawEditFrame(HDC dc, const RECT& r, const SkinElement& edit, SkinState state) const;
    void DrawEdit(HDC dc, const RECT& r, const SkinElement& edit, std::string_view text, SkinState state) const;

    // "combobox": frame, text (on the selection colour when `highlight`), button and arrow.
    RECT ComboButtonRect(const SkinElement& combo, const RECT& r) const;
    void DrawComboBox(HDC dc, const RECT& r, const SkinElement& combo, std::string_view text, SkinState state,
                      SkinState buttonState, bool highlight) const;
    // "listbox" (the drop-down list): frame, and one row in Normal, Hot or Active (chosen).
    void DrawListFrame(HDC dc, const RECT& r, const SkinElement& list) const;
    void DrawListItem(HDC dc, const RECT& r, const SkinElement& list, std::string_view text, SkinState state) const;

    // "tab": the strip behind the tabs, the page's frame, and one tab.
    int TabWidth(HDC dc, const SkinElement& tab, std::string_view text) const;
    void DrawTabStrip(HDC dc, const RECT& r, const SkinElement& tab) const;
    void DrawTabClient(HDC dc, const RECT& r, const SkinElement& tab) const;
    void DrawTab(HDC dc, const RECT& r, const SkinElement& tab, std::string_view text, SkinState state) const;

    // "checkbox", "radiobutton": the box at the left, the text after it.
    void DrawCheckBox(HDC dc, const RECT& r, const SkinElement& check, std::string_view text, SkinState state,
                      bool checked) const;

    // "grid": title cells, the top-left corner, indicator cells and data cells. A data cell's
    // rectangle includes its right and bottom grid line. `align` is DT_LEFT, DT_CENTER or DT_RIGHT.
    void DrawGridTitle(HDC dc, const RECT& r, const SkinElement& grid, std::string_view text, SkinState state,
                       UINT align = DT_LEFT) const;
    void DrawGridCorner(HDC dc, const RECT& r, const SkinElement& grid) const;
    void DrawGridIndicator(HDC dc, const RECT& r, const SkinElement& grid, SkinRowMarker marker) const;
    void DrawGridCell(HDC dc, const RECT& r, const SkinElement& grid, std::string_view text, SkinCellState state,
                      UINT align = DT_LEFT, bool alternateRow = false) const;

    // "hscrollbar", "vscrollbar", "bothhscrollbar".
    void DrawScrollBar(HDC dc, const SkinElement& bar, const SkinScrollBarLayout& layout,
                       const SkinScrollBarStates& states) const;
    // "spinbutton": one half (up or down) of a spin button pair.
    void DrawSpinButton(HDC dc, const RECT& r, const SkinElement& spin, bool up, SkinState state) const;

    // Menus, with POPUPWINDOW and the "menuitem" object; false when the skin has no menu skin.
    bool DrawPopupFrame(HDC dc, const RECT& r) const;
    int MenuItemHeight(bool separator) const;
    bool DrawMenuItem(HDC dc, const RECT& r, std::string_view text, SkinState state, bool checked,
                      bool submenu) const;
    bool DrawMenuSeparator(HDC dc, const RECT& r) const;
    // Hints, with HINTWINDOW.
    SIZE HintSize(HDC dc, std::string_view text) const;
    bool DrawHint(HDC dc, const RECT& r, std::string_view text) const;

private:
    const SkinPainter& painter_;
};
