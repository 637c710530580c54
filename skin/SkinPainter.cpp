/*
 * Looks up a part, font or colour in a skin element and draws it with GDI. Both part-drawing
 * methods go through Bitmap, which makes a picture on demand, and Blit, which chooses how to copy
 * it. Text goes from font and colour lookup to DrawTextWith. Bitmaps and fonts are cached in
 * mutable members, so even const drawing calls change the painter. The text scale affects later
 * font lookups but no picture.
 */
#include "skin/SkinPainter.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/Exception.h"

namespace {

// Margins shrunk in proportion when the target is smaller than they are.
void FitMargins(int& first, int& second, int available) {
    // The second margin takes what the first leaves, so the rounded pair fills the space exactly:
    // 6 and 4 in 5 pixels become 3 and 2.
    const int total = first + second;
    if (total <= available || total == 0) return;
    first = available * first / total;
    second = available - first;
}

// Keeps the DC's text settings as the caller had them.
class SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
    ~SavedDc() { ::RestoreDC(dc_, saved_); }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    HDC dc_;
    int saved_;
};

}  // namespace

// The slot count is read from skin_, not from the parameter, which has been moved from by then;
// this relies on skin_ being declared before bitmaps_.
SkinPainter::SkinPainter(std::shared_ptr<const Skin> skin)
    : skin_(std::move(skin)), bitmaps_(skin_->Pictures().size()) {}

const SkinBitmap* SkinPainter::Bitmap(int picture) const {
    // Made when first drawn from: a painter that only measures (a frame fitting its window to
    // the borders while the definition loads) makes none, and a picture the dialog never shows
    // costs nothing. A bitmap GDI cannot make now (its objects or memory used up) leaves the
    // part to the plain look, as a part the skin lacks: thrown out of a paint, the failure would
    // come back with every paint of every control, one error box after another.
    std::unique_ptr<SkinBitmap>& bitmap = bitmaps_[static_cast<size_t>(picture)];
    // A failed attempt leaves the slot empty, so the next draw tries again.
    if (!bitmap) {
        try {
            bitmap = std::make_unique<SkinBitmap>(skin_->Pictures()[static_cast<size_t>(picture)], skin_->TransparentColor());
        } catch (const Exception&) {
            return nullptr;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return bitmap.get();
}

void SkinPainter::Blit(HDC dc, int dx, int dy, int dw, int dh, const SkinBitmap& source, int sx, int sy, int sw,
                       int sh, bool transparent) const {
    // Slices are often empty, for instance where a margin is 0. A negative size must stop here as
    // well, because StretchBlt would take it as a request to mirror.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (transparent) {
        // Constant alpha 255 leaves the blending to the source's own alpha channel.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, dx, dy, dw, dh, source.MaskedDc(), sx, sy, sw, sh, blend);
    } else if (dw == sw && dh == sh) {
        ::BitBlt(dc, dx, dy, dw, dh, source.Dc(), sx, sy, SRCCOPY);
    } else {
        // COLORONCOLOR drops surplus pixels instead of merging them when shrinking. The caller's
        // mode is put back afterwards.
        const int previous = ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, dx, dy, dw, dh, source.Dc(), sx, sy, sw, sh, SRCCOPY);
        ::SetStretchBltMode(dc, previous);
    }
}

bool SkinPainter::DrawPart(HDC dc, const RECT& target, const SkinElement& element, std::string_view part,
                           SkinState state, bool withCentre) const {
    const SkinPart* p = element.FindPart(part);
    if (!p) return false;
    const SkinRect& src = p->Rect(state);
    const SkinBitmap* made = Bitmap(p->Picture());
    if (!made) return false;
    const SkinBitmap& bitmap = *made;
    const int w = target.right - target.left, h = target.bottom - target.top;
    // An empty target counts as drawn: the part exists, so the caller needs no plain look.
    if (w <= 0 || h <= 0) return true;

    SkinMargins m = p->Margins();
    FitMargins(m.left, m.right, w);
    FitMargins(m.top, m.bottom, h);
    // Source and target edges of the three columns and three rows; shrunk margins take the
    // source's outer pixels of their shrunk size.
    const int sx[4] = {src.x, src.x + m.left, src.x + src.w - m.right, src.x + src.w};
    const int sy[4] = {src.y, src.y + m.top, src.y + src.h - m.bottom, src.y + src.h};
    // A target from 0 to 100 with margins 10 and 20 has its edges at 0, 10, 80 and 100, so only
    // the middle 70 pixels stretch.
    const int dx[4] = {target.left, target.left + m.left, target.right - m.right, target.right};
    const int dy[4] = {target.top, target.top + m.top, target.bottom - m.bottom, target.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (!withCentre && row == 1 && col == 1) continue;
            Blit(dc, dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row], bitmap, sx[col], sy[row],
                 sx[col + 1] - sx[col], sy[row + 1] - sy[row], p->Transparent());
        }
    return true;
}

bool SkinPainter::DrawGlyph(HDC dc, const RECT& box, const SkinElement& element, std::string_view part,
                            SkinState state) const {
    const SkinPart* p = element.FindPart(part);
    if (!p) return false;
    const SkinRect& src = p->Rect(state);
    const SkinBitmap* bitmap = Bitmap(p->Picture());
    if (!bitmap) return false;
    // A glyph larger than the box overhangs on both sides, without clipping: 14 pixels in a box of
    // 10 start 2 before its left edge.
    const int x = box.left + (box.right - box.left - src.w) / 2;
    const int y = box.top + (box.bottom - box.top - src.h) / 2;
    Blit(dc, x, y, src.w, src.h, *bitmap, src.x, src.y, src.w, src.h, p->Transparent());
    return true;
}

SIZE SkinPainter::PartSize(const SkinElement& element, std::string_view part, SkinState state) const {
    const SkinPart* p = element.FindPart(part);
    if (!p) return SIZE{0, 0};
    const SkinRect& r = p->Rect(state);
    return SIZE{r.w, r.h};
}

RECT SkinPainter::Inside(const SkinElement& element, std::string_view part, const RECT& outer) const {
    const SkinPart* p = element.FindPart(part);
    if (!p) return outer;
    const SkinMargins& m = p->Margins();
    RECT r{outer.left + m.left, outer.top + m.top, outer.right - m.right, outer.bottom - m.bottom};
    // Margins wider than the rectangle give an empty one, never a negative size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

COLORREF SkinPainter::Color(const SkinElement& element, std::string_view key, COLORREF fallback) const {
    auto c = element.FindColor(key);
    return c ? ToColorRef(*c) : fallback;
}

void SkinPainter::Fill(HDC dc, const RECT& r, COLORREF color) const {
    // ExtTextOut with an opaque rectangle fills without creating a brush.
    const COLORREF previous = ::SetBkColor(dc, color);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

bool SkinPainter::FillBackground(HDC dc, const RECT& r, const SkinElement& element, std::string_view key) const {
    auto c = element.FindColor(key);
    if (!c) return false;
    Fill(dc, r, ToColorRef(*c));
    return true;
}

void SkinPainter::SetTextScale(int multiplier, int divider) {
    // Refused values keep the earlier scale, so the divider stays above zero for MulDiv.
    if (multiplier <= 0 || divider <= 0) return;
    textMultiplier_ = multiplier;
    textDivider_ = divider;
}

HFONT SkinPainter::Font(const SkinElement& element, std::string_view key) const {
    return ScaledFont(element, key, textMultiplier_, textDivider_);
}

HFONT SkinPainter::FontAtSkinSize(const SkinElement& element, std::string_view key) const {
    return ScaledFont(element, key, 1, 1);
}

HFONT SkinPainter::ScaledFont(const SkinElement& element, std::string_view key, int multiplier, int divider) const {
    const SkinFont* font = element.FindFont(key);
    if (!font) font = element.FindFont("Font");
    // A stock object, which nobody has to delete.
    if (!font) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    SkinFont scaled = *font;
    // MulDiv rounds to the nearest and keeps the sign: at 120 to 96 a height of -11 becomes -14.
    // The cache is asked with the scaled height, so each size is a font of its own.
    scaled.height = MulDiv(font->height, multiplier, divider);
    return fonts_.Get(scaled);
}

COLORREF SkinPainter::TextColor(const SkinElement& element, SkinState state) const {
    const COLORREF normal = Color(element, "FontColor", ::GetSysColor(COLOR_BTNTEXT));
    if (state == SkinState::Normal) return normal;
    // A state without its own colour uses the normal one, which itself falls back to the system's
    // button text colour.
    return Color(element, std::string(SkinStateName(state)) + "FontColor", normal);
}

void SkinPainter::DrawText(HDC dc, const RECT& r, const SkinElement& element, std::string_view text, SkinState state,
                           UINT format, std::string_view fontKey) const {
    std::string key(fontKey);
    if (state != SkinState::Normal) {
        // A state may have a font of its own, e.g. ActiveFont for the chosen tab.
        const std::string stateKey = std::string(SkinStateName(state)) + std::string(fontKey);
        // Checked here because Font falls back to "Font", not to `fontKey`: with "TitleFont" and
        // no font for the state, the title font would be lost.
        if (element.FindFont(stateKey)) key = stateKey;
    }
    DrawTextWith(dc, r, text, Font(element, key), TextColor(element, state), format);
}

void SkinPainter::DrawTextWith(HDC dc, const RECT& r, std::string_view text, HFONT font, COLORREF color,
                               UINT format) const {
    if (text.empty()) return;
    // Restoring the DC also selects the caller's font again, so the cached font does not stay
    // selected.
    SavedDc saved(dc);
    ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    // DrawTextA takes a writable rectangle, and some formats change it, so it gets a copy.
    RECT box = r;
    ::DrawTextA(dc, text.data(), static_cast<int>(text.size()), &box, format);
}

SIZE SkinPainter::MeasureText(HDC dc, const SkinElement& element, std::string_view text, std::string_view fontKey) const {
    // The font matches DrawText in the Normal state only; a state's own font is not considered
    // here.
    SavedDc saved(dc);
    ::SelectObject(dc, Font(element, fontKey));
    // Stays zero if the measuring call fails.
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}
