#pragma once
// Draws the parts of a loaded skin into any DC: the low level every skinned control and the
// skin form build on. One painter per loaded skin; it creates the skin's GDI bitmaps once and
// its fonts on first use, and owns them.
//
// Element and part names are those of the skin description (see skin/README.md). A part that
// the skin lacks draws nothing and the call returns false, so a control can fall back to a
// plain look. Text is ANSI in the process's code page.
#include "skin/Skin.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinFontCache.h"

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

class SkinPainter {
public:
    // A picture's bitmaps are made when it is first drawn from; a part whose bitmap GDI cannot
    // create is not drawn (the Draw calls return false, as for a part the skin lacks).
    explicit SkinPainter(std::shared_ptr<const Skin> skin);

    const Skin& GetSkin() const { return *skin_; }
    // Element by name (control skin, frame object or FORMINFO/POPUPWINDOW/HINTWINDOW), or nullptr.
    const SkinElement* Find(std::string_view element) const { return skin_->Find(element); }

    // Nine-slice: corners copied, edges stretched along them, centre stretched both ways
    // (left out when `withCentre` is false, for frames around something drawn separately).
    // A target smaller than the margins shrinks them in proportion.
    bool DrawPart(HDC dc, const RECT& target, const SkinElement& element, std::string_view part, SkinState state,
                  bool withCentre = true) const;
    // The part's state at its own size, centred in `box` (arrows, check marks, glyphs).
    bool DrawGlyph(HDC dc, const RECT& box, const SkinElement& element, std::string_view part, SkinState state) const;
    // Size of the part's rectangle for the state; {0, 0} when the part is missing.
    SIZE PartSize(const SkinElement& element, std::string_view part, SkinState state = SkinState::Normal) const;
    // `outer` less the part's margins: where a control's content goes inside a frame part.
    RECT Inside(const SkinElement& element, std::string_view part, const RECT& outer) const;

    static COLORREF ToColorRef(SkinColor c) { return RGB(c.r, c.g, c.b); }
    COLORREF Color(const SkinElement& element, std::string_view key, COLORREF fallback) const;
    void Fill(HDC dc, const RECT& r, COLORREF color) const;
    // Fills with the element's colour `key` (default "Color"); false when it has none.
    bool FillBackground(HDC dc, const RECT& r, const SkinElement& element, std::string_view key = "Color") const;

    // The scale of the screen against the skin's 96 pixels per inch, for the text drawn inside
    // the controls and menus: its fonts and the rows that hold one line of it grow with the
    // controls. The pictures, margins and the frame keep the skin's own pixel sizes. 1:1 unless set.
    void SetTextScale(int multiplier, int divider);
    // A row height of the skin (a grid row, a list entry, a menu item) at the text scale.
    int TextRowHeight(int skinPixels) const { return MulDiv(skinPixels, textMultiplier_, textDivider_); }

    // The element's font `key` ("Font", "TitleFont", ...), or "Font", or the default GUI font,
    // at the text scale; created on first use (throws Exception when GDI cannot).
    HFONT Font(const SkinElement& element, std::string_view key = "Font") const;
    // The same at the skin's own size: for the frame's caption bar, whose height is a picture's.
    HFONT FontAtSkinSize(const SkinElement& element, std::string_view key = "Font") const;
    // The text colour for a state: <State>FontColor ("HotFontColor", ...) or else FontColor.
    COLORREF TextColor(const SkinElement& element, SkinState state) const;
    // DrawTextA with the element's font and the state's colour, transparent background;
    // `format` takes DT_ flags (DT_SINGLELINE | DT_VCENTER | DT_CENTER is usual).
    void DrawText(HDC dc, const RECT& r, const SkinElement& element, std::string_view text, SkinState state,
                  UINT format, std::string_view fontKey = "Font") const;
    void DrawTextWith(HDC dc, const RECT& r, std::string_view text, HFONT font, COLORREF color, UINT format) const;
    SIZE MeasureText(HDC dc, const SkinElement& element, std::string_view text, std::string_view fontKey = "Font") const;

private:
    HFONT ScaledFont(const SkinElement& element, std::string_view key, int multiplier, int divider) const;
    const SkinBitmap* Bitmap(int picture) const;  // null when GDI cannot make it
    void Blit(HDC dc, int dx, int dy, int dw, int dh, const SkinBitmap& source, int sx, int sy, int sw, int sh,
              bool transparent) const;

    std::shared_ptr<const Skin> skin_;
    // One per picture of the skin, made on first use.
    mutable std::vector<std::unique_ptr<SkinBitmap>> bitmaps_;
    mutable SkinFontCache fonts_;
    int textMultiplier_ = 1, textDivider_ = 1;
};
