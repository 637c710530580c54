// The grid: white rows with hairline lines, a title row with a faint gradient and bold text,
// a quiet indicator column whose teal arrow marks the current row.
#include "Glyphs.h"
#include "SkinArt.h"
#include "Theme.h"

namespace {

using namespace Theme;

void PaintTitle(Canvas& c, const SkinRect& r, SkinState state) {
    const SkinColor top = state == SkinState::Down ? Hex(0xE3E8EC) : state == SkinState::Hot ? kWhite : Hex(0xF8FAFB);
    const SkinColor bottom = state == SkinState::Down ? Hex(0xEEF1F4) : state == SkinState::Hot ? kAccentWash : kBar;
    c.VerticalGradient(r, top, bottom);
    c.VerticalLine(r.x + r.w - 1, r.y, r.y + r.h - 1, kBorderLight);
    c.HorizontalLine(r.x, r.x + r.w - 1, r.y + r.h - 1, kBorder);
}

void PaintIndicator(Canvas& c, const SkinRect& r) {
    c.Fill(r, kBar);
    c.VerticalLine(r.x + r.w - 1, r.y, r.y + r.h - 1, kBorderLight);
    c.HorizontalLine(r.x, r.x + r.w - 1, r.y + r.h - 1, kLine);
}

}  // namespace

void AddGridArt(SkinBuild& build) {
    Atlas& atlas = build.Picture(kGridsPicture);
    ElementWriter grid = build.AddControl("grid");
    grid.Type("grid").Picture(kGridsPicture);
    for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Down}) {
        grid.State("Title", state, atlas.Place(24, 20, [=](Canvas& c, const SkinRect& r) { PaintTitle(c, r, state); }));
    }
    grid.Margins("Title", SkinMargins{2, 2, 2, 2});
    grid.State("Corner", SkinState::Normal, atlas.Place(12, 20, [](Canvas& c, const SkinRect& r) { PaintTitle(c, r, SkinState::Normal); }));
    grid.Margins("Corner", SkinMargins{2, 2, 2, 2});
    grid.State("Indicator", SkinState::Normal, atlas.Place(12, 20, PaintIndicator));
    grid.Margins("Indicator", SkinMargins{1, 1, 1, 1});
    atlas.NewRow();
    grid.State("Current", SkinState::Normal, atlas.Place(6, 9, [](Canvas& c, const SkinRect& r) {
        Glyphs::TriangleRight(c, r, 8, kAccent, kBar);
    }));
    grid.State("Editing", SkinState::Normal, atlas.Place(6, 9, [](Canvas& c, const SkinRect& r) {
        c.Stroke({{r.x + 1.0, r.y + 0.5, r.x + 5.0, r.y + 0.5}, {r.x + 3.0, r.y + 0.5, r.x + 3.0, r.y + 8.5},
                  {r.x + 1.0, r.y + 8.5, r.x + 5.0, r.y + 8.5}}, 1.1, kAccent, kBar);
    }));
    grid.State("Inserting", SkinState::Normal, atlas.Place(7, 7, [](Canvas& c, const SkinRect& r) {
        const double cx = r.x + 3.5, cy = r.y + 3.5;
        c.Stroke({{cx, cy - 3, cx, cy + 3}, {cx - 2.6, cy - 1.5, cx + 2.6, cy + 1.5}, {cx - 2.6, cy + 1.5, cx + 2.6, cy - 1.5}},
                 1.1, kAccent, kBar);
    }));
    for (const char* glyph : {"Current", "Editing", "Inserting"}) grid.Transparent(glyph);

    grid.Font("Font", kFont)
        .Font("TitleFont", kBoldFont)
        .Color("Color", kWhite)
        .Color("AltRowColor", Hex(0xF8FAFB))
        .Color("LineColor", kLine)
        .Color("FontColor", kText)
        .Color("DisabledFontColor", kTextDisabled)
        .Color("TitleFontColor", kTextSoft)
        .Color("SelectedColor", kAccentLight)
        .Color("SelectedFontColor", kAccentDeep)
        .Color("FocusedColor", kAccent)
        .Color("FocusedFontColor", kWhite)
        .Value("RowHeight", 20)
        .Value("TitleHeight", 20)
        .Value("IndicatorWidth", 12)
        .Value("CellPadding", 4);
}
