// The window frame: a deep teal caption bar over a thin border, flat caption buttons that
// light up on hover, and a slate grey caption for an inactive window.
#include "Glyphs.h"
#include "SkinArt.h"
#include "Theme.h"

namespace {

using namespace Theme;

constexpr int kFrameWidth = 96;
constexpr int kFrameHeight = 64;
constexpr int kBorderWidth = 3;
constexpr int kCaptionHeight = 31;  // top border row included
constexpr int kButtonWidth = 30;
constexpr int kButtonHeight = 24;
constexpr int kButtonTop = 4;
constexpr int kMenuBarButtonWidth = 20;
constexpr int kMenuBarButtonHeight = 18;

struct CaptionColors {
    SkinColor edge, top, bottom, text;
};
const CaptionColors kActiveCaption{kAccentDark, kCaptionTop, kCaptionBottom, kWhite};
const CaptionColors kInactiveCaption{kSlateDark, kSlateTop, kSlateBottom, kSlateText};

SkinColor CaptionRowColor(const CaptionColors& colors, int row) {
    return Mix(colors.top, colors.bottom, static_cast<double>(row - 1) / (kCaptionHeight - 2));
}

void PaintFrame(Canvas& c, const SkinRect& r, const CaptionColors& colors) {
    c.Fill(r, kSurface);
    for (int row = 1; row < kCaptionHeight; ++row) c.HorizontalLine(r.x, r.x + r.w - 1, r.y + row, CaptionRowColor(colors, row));
    c.HorizontalLine(r.x, r.x + r.w - 1, r.y + 1, Mix(colors.top, kWhite, 0.12));
    c.HorizontalLine(r.x, r.x + r.w - 1, r.y + kCaptionHeight - 1, Mix(colors.bottom, colors.edge, 0.5));
    c.Outline(r, colors.edge);
}

// A caption button's cell: transparent where the caption shows through, a soft rounded
// highlight when hot or pressed.
void PaintCaptionButton(Canvas& c, const SkinRect& r, Glyphs::Caption glyph, SkinState state, bool danger) {
    const CaptionColors& colors = state == SkinState::Inactive ? kInactiveCaption : kActiveCaption;
    const SkinColor behind = CaptionRowColor(colors, kButtonTop + kButtonHeight / 2);
    SkinColor glyphColor = colors.text;
    if (state == SkinState::Hot || state == SkinState::Down) {
        SkinColor fill = state == SkinState::Hot ? Mix(behind, kWhite, 0.2) : kAccentDeep;
        if (danger) fill = state == SkinState::Hot ? kDanger : kDangerDark;
        c.RoundedFill(SkinRect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 3, fill, behind);
        Glyphs::DrawCaption(c, r, glyph, glyphColor, fill);
    } else {
        Glyphs::DrawCaption(c, r, glyph, glyphColor, behind);
    }
}

// The same glyphs, dark on the light menu bar.
void PaintMenuBarButton(Canvas& c, const SkinRect& r, Glyphs::Caption glyph, SkinState state) {
    SkinColor glyphColor = state == SkinState::Disabled ? kTextDisabled : kGlyph;
    if (state == SkinState::Hot || state == SkinState::Down) {
        const SkinColor fill = state == SkinState::Hot ? kAccentLight : kAccentSoft;
        c.RoundedFill(SkinRect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 3, fill, kBar);
        glyphColor = kAccentDeep;
    }
    Glyphs::DrawCaption(c, r, glyph, glyphColor, kBar);
}

struct CaptionButton {
    const char* object;
    Glyphs::Caption glyph;
    bool hasAlternate;
    Glyphs::Caption alternate;
    const char* align;
    int offset;
    bool danger;
};

void AddCaptionButton(SkinBuild& build, const CaptionButton& b) {
    Atlas& atlas = build.Picture(kActivePicture);
    ElementWriter e = build.AddObject(b.object);
    e.Type("captionbutton").Picture(kActivePicture).Value("Align", b.align).Value("Offset", b.offset).Value("Top", kButtonTop);
    auto row = [&](const std::string& part, Glyphs::Caption glyph) {
        atlas.NewRow();
        for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Inactive}) {
            const bool danger = b.danger;
            e.State(part, state, atlas.Place(kButtonWidth, kButtonHeight, [=](Canvas& c, const SkinRect& r) {
                PaintCaptionButton(c, r, glyph, state, danger);
            }));
        }
        e.Transparent(part);
    };
    row("Button", b.glyph);
    // Maximise shows restore, roll-up shows roll-down, once the window is in that state.
    if (b.hasAlternate) row("Alternate", b.alternate);
}

void AddMenuBarButton(SkinBuild& build, const char* object, Glyphs::Caption glyph) {
    Atlas& atlas = build.Picture(kActivePicture);
    ElementWriter e = build.AddObject(object);
    e.Type("menubarbutton").Picture(kActivePicture);
    atlas.NewRow();
    for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled}) {
        e.State("Button", state, atlas.Place(kMenuBarButtonWidth, kMenuBarButtonHeight, [=](Canvas& c, const SkinRect& r) {
            PaintMenuBarButton(c, r, glyph, state);
        }));
    }
    e.Transparent("Button");
}

}  // namespace

void AddFrameArt(SkinBuild& build) {
    Atlas& main = build.Picture(kMainPicture);
    ElementWriter form = build.Window("FORMINFO");
    form.Type("form").Picture(kMainPicture);
    form.State("Frame", SkinState::Normal, main.Place(kFrameWidth, kFrameHeight, [](Canvas& c, const SkinRect& r) {
        PaintFrame(c, r, kActiveCaption);
    }));
    main.NewRow();
    form.State("Frame", SkinState::Inactive, main.Place(kFrameWidth, kFrameHeight, [](Canvas& c, const SkinRect& r) {
        PaintFrame(c, r, kInactiveCaption);
    }));
    form.Margins("Frame", SkinMargins{kBorderWidth, kCaptionHeight, kBorderWidth, kBorderWidth});
    form.Color("ClientColor", kSurface).Value("CaptionHeight", kCaptionHeight);

    ElementWriter caption = build.AddObject("caption");
    caption.Type("caption")
        .Font("Font", kCaptionFont)
        .Color("FontColor", kActiveCaption.text)
        .Color("InactiveFontColor", kInactiveCaption.text)
        .Value("TextLeft", 3 + kButtonWidth + 5)
        .Value("TextRight", 4 * kButtonWidth + 8);

    AddCaptionButton(build, {"closebutton", Glyphs::Caption::Close, false, Glyphs::Caption::Close, "Right", 3, true});
    AddCaptionButton(build, {"minimizebutton", Glyphs::Caption::Minimize, false, Glyphs::Caption::Minimize, "Right",
                             3 + 2 * kButtonWidth, false});
    AddCaptionButton(build, {"maximizebutton", Glyphs::Caption::Maximize, true, Glyphs::Caption::Restore, "Right",
                             3 + kButtonWidth, false});
    AddCaptionButton(build, {"rollupbutton", Glyphs::Caption::RollUp, true, Glyphs::Caption::RollDown, "Right",
                             3 + 3 * kButtonWidth, false});
    AddCaptionButton(build, {"sysmenubutton", Glyphs::Caption::SystemMenu, false, Glyphs::Caption::SystemMenu, "Left",
                             3, false});
}

void AddMenuBarButtons(SkinBuild& build) {
    AddMenuBarButton(build, "menubarclosebutton", Glyphs::Caption::Close);
    AddMenuBarButton(build, "menubarminimizebutton", Glyphs::Caption::Minimize);
    AddMenuBarButton(build, "menubarmaximizebutton", Glyphs::Caption::Restore);
    AddMenuBarButton(build, "menubarsysmenubutton", Glyphs::Caption::SystemMenu);
}
