// Menus, drop-down windows and hints: white panes with a thin border, the hot item a soft
// teal wash with rounded ends.
#include "Glyphs.h"
#include "SkinArt.h"
#include "Theme.h"

namespace {

using namespace Theme;

void PaintPane(Canvas& c, const SkinRect& r, SkinColor border, SkinColor fill) {
    c.Fill(r, fill);
    c.Outline(r, border);
}

void PaintMenuItem(Canvas& c, const SkinRect& r, SkinState state) {
    c.Fill(r, kWhite);
    if (state == SkinState::Hot) c.RoundedBox(SkinRect{r.x + 2, r.y + 1, r.w - 4, r.h - 2}, 3, kAccentSoft, kAccentLight, kAccentLight, kWhite);
}

void PaintMenuBarItem(Canvas& c, const SkinRect& r, SkinState state) {
    c.Fill(r, kBar);
    if (state == SkinState::Hot) c.RoundedFill(SkinRect{r.x + 1, r.y + 2, r.w - 2, r.h - 4}, 3, kAccentLight, kBar);
    if (state == SkinState::Down) c.RoundedFill(SkinRect{r.x + 1, r.y + 2, r.w - 2, r.h - 4}, 3, kAccentSoft, kBar);
}

void AddPopupWindow(SkinBuild& build) {
    Atlas& atlas = build.Picture(kPopupPicture);
    build.Window("POPUPWINDOW")
        .Type("popupwindow")
        .Picture(kPopupPicture)
        .State("Frame", SkinState::Normal, atlas.Place(16, 16, [](Canvas& c, const SkinRect& r) { PaintPane(c, r, kBorder, kWhite); }))
        .Margins("Frame", SkinMargins{2, 2, 2, 2})
        .Color("Color", kWhite);
}

void AddHintWindow(SkinBuild& build) {
    Atlas& atlas = build.Picture(kHintPicture);
    build.Window("HINTWINDOW")
        .Type("hintwindow")
        .Picture(kHintPicture)
        .State("Frame", SkinState::Normal, atlas.Place(16, 16, [](Canvas& c, const SkinRect& r) { PaintPane(c, r, kBorderDark, kWhite); }))
        .Margins("Frame", SkinMargins{1, 1, 1, 1})
        .Value("Padding", 4)
        .Font("Font", kFont)
        .Color("FontColor", kText)
        .Color("Color", kWhite);
}

// A menu item's glyph in its normal (normal colour), hot and disabled states, each on the item's
// backdrop of that state; transparent where the glyph leaves it.
template <typename Paint>
void AddGlyphStates(ElementWriter& e, Atlas& atlas, const char* name, int w, int h, SkinColor normal, Paint paint) {
    const std::pair<SkinState, SkinColor> colors[] = {
        {SkinState::Normal, normal}, {SkinState::Hot, kAccentDeep}, {SkinState::Disabled, kTextDisabled}};
    for (auto [state, color] : colors) {
        const SkinColor backdrop = state == SkinState::Hot ? kAccentLight : kWhite;
        e.State(name, state, atlas.Place(w, h, [=](Canvas& c, const SkinRect& r) { paint(c, r, color, backdrop); }));
    }
    e.Transparent(name);
}

void AddMenuItem(SkinBuild& build) {
    Atlas& atlas = build.Picture(kMenuItemsPicture);
    ElementWriter e = build.AddObject("menuitem");
    e.Type("menuitem").Picture(kMenuItemsPicture);
    for (SkinState state : {SkinState::Normal, SkinState::Hot}) {
        e.State("Item", state, atlas.Place(40, 24, [=](Canvas& c, const SkinRect& r) { PaintMenuItem(c, r, state); }));
    }
    e.Margins("Item", SkinMargins{5, 4, 5, 4});
    atlas.NewRow();
    AddGlyphStates(e, atlas, "Check", 16, 16, kAccent, [](Canvas& c, const SkinRect& r, SkinColor color, SkinColor backdrop) {
        Glyphs::CheckMark(c, r, 10, 1.6, color, backdrop);
    });
    AddGlyphStates(e, atlas, "Arrow", 8, 10, kGlyph, [](Canvas& c, const SkinRect& r, SkinColor color, SkinColor backdrop) {
        Glyphs::TriangleRight(c, r, 7, color, backdrop);
    });
    atlas.NewRow();
    e.State("Separator", SkinState::Normal, atlas.Place(40, 7, [](Canvas& c, const SkinRect& r) {
        c.Fill(r, kWhite);
        c.HorizontalLine(r.x, r.x + r.w - 1, r.y + 3, kLine);
    }));
    e.Value("Height", 24).Value("SeparatorHeight", 7).Value("TextLeft", 28).Value("TextRight", 20);
    e.Font("Font", kFont)
        .Color("FontColor", kText)
        .Color("HotFontColor", kAccentDeep)
        .Color("DisabledFontColor", kTextDisabled);
}

void AddMenuBarItem(SkinBuild& build) {
    Atlas& atlas = build.Picture(kMenuItemsPicture);
    ElementWriter e = build.AddObject("menubaritem");
    e.Type("menubaritem").Picture(kMenuItemsPicture);
    atlas.NewRow();
    for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Down}) {
        e.State("Item", state, atlas.Place(32, 22, [=](Canvas& c, const SkinRect& r) { PaintMenuBarItem(c, r, state); }));
    }
    e.Margins("Item", SkinMargins{4, 4, 4, 4});
    e.Font("Font", kFont).Color("FontColor", kText).Color("HotFontColor", kAccentDeep).Color("Color", kBar);
}

}  // namespace

void AddMenuArt(SkinBuild& build) {
    AddPopupWindow(build);
    AddHintWindow(build);
    AddMenuItem(build);
    AddMenuBarItem(build);
}
