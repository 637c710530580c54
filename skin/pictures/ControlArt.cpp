// The control skins: softly rounded buttons with a faint vertical gradient, white fields with a
// thin border that turns teal with the focus, flat tabs, and slim pill-shaped scroll thumbs.
#include "Glyphs.h"
#include "SkinArt.h"
#include "Theme.h"

#include <map>

namespace {

using namespace Theme;

struct BoxStyle {
    SkinColor border, top, bottom;
};

const SkinColor kFaceBottom = Hex(0xEEF1F4);

// Buttons stand on the panels' bar colour.
BoxStyle ButtonStyle(SkinState state) {
    switch (state) {
    case SkinState::Hot: return {kAccentMid, kWhite, kAccentWash};
    case SkinState::Down: return {kBorderDark, Hex(0xDDE3E8), Hex(0xE9EDF0)};
    case SkinState::Disabled: return {kBorderLight, kSurface, kSurface};
    case SkinState::Focused: return {kAccent, kWhite, kFaceBottom};
    default: return {kBorder, kWhite, kFaceBottom};
    }
}

BoxStyle FieldStyle(SkinState state) {
    switch (state) {
    case SkinState::Hot: return {kAccentMid, kWhite, kWhite};
    case SkinState::Focused: return {kAccent, kWhite, kWhite};
    case SkinState::Disabled: return {kBorderLight, kSurface, kSurface};
    default: return {kBorder, kWhite, kWhite};
    }
}

void PaintButtonFace(Canvas& c, const SkinRect& r, SkinState state) {
    const BoxStyle s = ButtonStyle(state);
    c.RoundedBox(r, 3, s.border, s.top, s.bottom, kBar);
    if (state == SkinState::Focused) {
        // A second, softer ring inside the border: the focus reads at a glance.
        c.RoundedBox(SkinRect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 2, kAccentSoft, s.top, s.bottom, s.top);
    }
}

using PaintFn = std::function<void(Canvas&, const SkinRect&, SkinState)>;

// One row of a part's states in the atlas.
void AddStates(Atlas& atlas, ElementWriter& e, const std::string& part, std::initializer_list<SkinState> states,
               int w, int h, const PaintFn& paint, int bleed = 0) {
    for (SkinState state : states) {
        e.State(part, state, atlas.Place(w, h, [=](Canvas& c, const SkinRect& r) { paint(c, r, state); }, bleed));
    }
}

// Parts shared by several control skins are drawn once and referenced by each.
struct SharedParts {
    std::map<SkinState, SkinRect> buttonFace;
    std::map<SkinState, SkinRect> fieldFrame;
    std::map<SkinState, SkinRect> menuArrow;
};

void CopyStates(ElementWriter& e, const std::string& part, const std::map<SkinState, SkinRect>& states) {
    for (const auto& [state, rect] : states) e.State(part, state, rect);
}

void TextColors(ElementWriter& e) {
    e.Font("Font", kFont).Color("FontColor", kText).Color("DisabledFontColor", kTextDisabled);
}

SharedParts DrawSharedParts(Atlas& atlas) {
    SharedParts shared;
    for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled, SkinState::Focused}) {
        shared.buttonFace[state] = atlas.Place(24, 24, [=](Canvas& c, const SkinRect& r) { PaintButtonFace(c, r, state); });
    }
    atlas.NewRow();
    for (SkinState state : {SkinState::Normal, SkinState::Hot, SkinState::Focused, SkinState::Disabled}) {
        shared.fieldFrame[state] = atlas.Place(20, 20, [=](Canvas& c, const SkinRect& r) {
            const BoxStyle s = FieldStyle(state);
            c.RoundedBox(r, 2, s.border, s.top, s.bottom, kBar);
        });
    }
    for (auto [state, color] : {std::pair{SkinState::Normal, kGlyph}, std::pair{SkinState::Disabled, kTextDisabled}}) {
        shared.menuArrow[state] = atlas.Place(8, 6, [=](Canvas& c, const SkinRect& r) {
            Glyphs::TriangleDown(c, r, 7, color, kFaceBottom);
        });
    }
    atlas.NewRow();
    return shared;
}

void AddButtons(SkinBuild& build, const SharedParts& shared) {
    ElementWriter button = build.AddControl("button");
    button.Type("button").Picture(kControlsPicture);
    CopyStates(button, "Face", shared.buttonFace);
    button.Margins("Face", SkinMargins{4, 4, 4, 4}).Transparent("Face");
    TextColors(button);
    button.Color("HotFontColor", kAccentDeep).Color("DownFontColor", kText);

    for (const char* name : {"toolmenubutton", "menubutton"}) {
        ElementWriter e = build.AddControl(name);
        e.Type("menubutton").Picture(kControlsPicture);
        CopyStates(e, "Face", shared.buttonFace);
        e.Margins("Face", SkinMargins{4, 4, 4, 4}).Transparent("Face");
        CopyStates(e, "Arrow", shared.menuArrow);
        e.Transparent("Arrow").Value("ArrowWidth", 10);  // room for a four-character caption in 67 px
        TextColors(e);
        e.Color("HotFontColor", kAccentDeep).Color("DownFontColor", kText);
    }
}

void AddFields(SkinBuild& build, const SharedParts& shared) {
    Atlas& atlas = build.Picture(kControlsPicture);
    for (const char* name : {"edit", "memo"}) {
        ElementWriter e = build.AddControl(name);
        e.Type("edit").Picture(kControlsPicture);
        CopyStates(e, "Frame", shared.fieldFrame);
        e.Margins("Frame", SkinMargins{3, 3, 3, 3}).Transparent("Frame");
        TextColors(e);
        e.Color("Color", kWhite).Color("DisabledColor", kSurface).Color("SelectedColor", kAccent)
            .Color("SelectedFontColor", kWhite).Value("Padding", 5);
    }

    ElementWriter combo = build.AddControl("combobox");
    combo.Type("combobox").Picture(kControlsPicture);
    CopyStates(combo, "Frame", shared.fieldFrame);
    combo.Margins("Frame", SkinMargins{3, 3, 3, 3}).Transparent("Frame");
    AddStates(atlas, combo, "Button", {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled}, 16, 16,
              [](Canvas& c, const SkinRect& r, SkinState state) {
                  c.Fill(r, state == SkinState::Disabled ? kSurface : kWhite);
                  if (state == SkinState::Hot) c.RoundedFill(r, 2, kAccentWash, kWhite);
                  if (state == SkinState::Down) c.RoundedFill(r, 2, kAccentLight, kWhite);
              });
    combo.Margins("Button", SkinMargins{3, 3, 3, 3});
    const std::pair<SkinState, SkinColor> arrows[] = {{SkinState::Normal, kGlyph}, {SkinState::Hot, kAccent},
                                                      {SkinState::Down, kAccentDark}, {SkinState::Disabled, kTextDisabled}};
    for (auto [state, color] : arrows) {
        const SkinColor backdrop = state == SkinState::Hot ? kAccentWash : state == SkinState::Down ? kAccentLight : kWhite;
        combo.State("Arrow", state, atlas.Place(10, 7, [=](Canvas& c, const SkinRect& r) {
            Glyphs::Chevron(c, r, 0, 1, 7, color, backdrop);
        }));
    }
    combo.Transparent("Arrow");
    TextColors(combo);
    combo.Color("Color", kWhite).Color("DisabledColor", kSurface).Color("SelectedColor", kAccentLight)
        .Color("SelectedFontColor", kAccentDeep).Value("ButtonWidth", 18).Value("Padding", 5).Value("ListRows", 8);
    atlas.NewRow();

    ElementWriter list = build.AddControl("listbox");
    list.Type("listbox").Picture(kControlsPicture);
    list.State("Frame", SkinState::Normal, atlas.Place(12, 12, [](Canvas& c, const SkinRect& r) {
        c.Fill(r, kWhite);
        c.Outline(r, kBorder);
    }));
    list.Margins("Frame", SkinMargins{1, 1, 1, 1});
    const std::pair<SkinState, SkinColor> rows[] = {
        {SkinState::Normal, kWhite}, {SkinState::Hot, kAccentWash}, {SkinState::Active, kAccent}};
    for (auto [state, color] : rows) {
        list.State("Item", state, atlas.Place(24, 20, [=](Canvas& c, const SkinRect& r) { c.Fill(r, color); }));
    }
    TextColors(list);
    list.Color("Color", kWhite).Color("HotFontColor", kText).Color("ActiveFontColor", kWhite)
        .Value("ItemHeight", 20).Value("Padding", 6);
    atlas.NewRow();
}

void AddPanels(SkinBuild& build) {
    Atlas& atlas = build.Picture(kControlsPicture);
    ElementWriter panel = build.AddControl("panel");
    panel.Type("panel").Picture(kControlsPicture);
    panel.State("Frame", SkinState::Normal, atlas.Place(8, 8, [](Canvas& c, const SkinRect& r) {
        c.Fill(r, kBar);
        c.Outline(r, kBorderLight);
    }));
    // No caption area: our panels never show their caption.
    panel.Margins("Frame", SkinMargins{1, 1, 1, 1}).Color("Color", kBar).Value("CaptionHeight", 0);
    TextColors(panel);

    ElementWriter group = build.AddControl("groupbox");
    group.Type("groupbox").Picture(kControlsPicture);
    group.State("Frame", SkinState::Normal, atlas.Place(12, 12, [](Canvas& c, const SkinRect& r) {
        c.RoundedBox(r, 3, kBorderLight, kSurface, kSurface, kSurface);
    }));
    group.Margins("Frame", SkinMargins{4, 4, 4, 4}).Transparent("Frame").Color("Color", kSurface);
    TextColors(group);
    group.Color("FontColor", kTextSoft);

    ElementWriter label = build.AddControl("label");
    label.Type("label");
    TextColors(label);

    ElementWriter sheet = build.AddControl("tabsheet");
    sheet.Type("tabsheet").Color("Color", kSurface);
    TextColors(sheet);
}

void PaintTab(Canvas& c, const SkinRect& r, SkinState state) {
    const bool active = state == SkinState::Active;
    const int lift = active ? 0 : 2;
    const SkinColor fill = active ? kSurface : state == SkinState::Hot ? Hex(0xF0F3F5) : kSunken;
    // Drawn taller than the cell so the rounding shows only at the top.
    c.RoundedBox(SkinRect{r.x, r.y + lift, r.w, r.h - lift + 4}, 3, kBorder, fill, fill, kSurface);
    if (active) {
        c.HorizontalLine(r.x + 2, r.x + r.w - 3, r.y + 1, kAccent);
        c.HorizontalLine(r.x + 1, r.x + r.w - 2, r.y + 2, kAccent);
        c.HorizontalLine(r.x + 1, r.x + r.w - 2, r.y + r.h - 1, kSurface);
    } else {
        c.HorizontalLine(r.x, r.x + r.w - 1, r.y + r.h - 1, kBorder);
    }
    for (int y = r.y + r.h; y < r.y + r.h + 4; ++y) c.HorizontalLine(r.x, r.x + r.w - 1, y, kKey);
}

void AddTabs(SkinBuild& build) {
    Atlas& atlas = build.Picture(kControlsPicture);
    ElementWriter tab = build.AddControl("tab");
    tab.Type("tab").Picture(kControlsPicture);
    AddStates(atlas, tab, "Tab", {SkinState::Normal, SkinState::Hot, SkinState::Active, SkinState::Disabled}, 24, 20,
              PaintTab, 4);
    tab.Margins("Tab", SkinMargins{4, 4, 4, 2}).Transparent("Tab");
    tab.State("Client", SkinState::Normal, atlas.Place(8, 8, [](Canvas& c, const SkinRect& r) {
        c.Fill(r, kSurface);
        c.Outline(r, kBorder);
    }));
    tab.Margins("Client", SkinMargins{1, 1, 1, 1});
    TextColors(tab);
    tab.Font("ActiveFont", kBoldFont)
        .Color("FontColor", kTextSoft)
        .Color("HotFontColor", kAccent)
        .Color("ActiveFontColor", kText)
        .Color("Color", kSurface)
        .Value("TabHeight", 20)
        .Value("TabPadding", 14)
        .Value("TabSpacing", 2);
    atlas.NewRow();
}

void AddChecks(SkinBuild& build) {
    Atlas& atlas = build.Picture(kControlsPicture);
    const SkinState states[] = {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled};
    for (bool radio : {false, true}) {
        ElementWriter e = build.AddControl(radio ? "radiobutton" : "checkbox");
        e.Type(radio ? "radiobutton" : "checkbox").Picture(kControlsPicture);
        const double radius = radio ? 7 : 2.5;
        for (SkinState state : states) {
            e.State("Box", state, atlas.Place(14, 14, [=](Canvas& c, const SkinRect& r) {
                const SkinColor border = state == SkinState::Hot ? kAccentMid : state == SkinState::Down ? kAccent
                                         : state == SkinState::Disabled ? kBorderLight : kBorder;
                const SkinColor fill = state == SkinState::Down ? kAccentWash : state == SkinState::Disabled ? kSurface : kWhite;
                c.RoundedBox(r, radius, border, fill, fill, kBar);
            }));
        }
        for (SkinState state : states) {
            e.State("Checked", state, atlas.Place(14, 14, [=](Canvas& c, const SkinRect& r) {
                const SkinColor mark = state == SkinState::Disabled ? kBorderLight
                                       : state == SkinState::Hot ? kAccentDark : state == SkinState::Down ? kAccentDeep : kAccent;
                if (radio) {
                    c.RoundedBox(r, radius, mark, kWhite, kWhite, kBar);
                    c.RoundedFill(SkinRect{r.x + 4, r.y + 4, 6, 6}, 3, mark, kWhite);
                } else {
                    c.RoundedBox(r, radius, mark, mark, mark, kBar);
                    Glyphs::CheckMark(c, r, 8, 1.6, kWhite, mark);
                }
            }));
        }
        e.Transparent("Box").Transparent("Checked").Value("TextGap", 6);
        TextColors(e);
    }
    atlas.NewRow();
}

// One slim scroll bar skin. `vertical` bars are 19 pixels wide, horizontal ones 20 high, as
// the dialog places them; the parts stretch along the bar.
void AddScrollBar(SkinBuild& build, const char* name, bool vertical, bool corner) {
    Atlas& atlas = build.Picture(kControlsPicture);
    const int thick = vertical ? 19 : 20;
    auto size = [&](int along) { return vertical ? std::pair{thick, along} : std::pair{along, thick}; };
    ElementWriter e = build.AddControl(name);
    e.Type("scrollbar").Picture(kControlsPicture).Value("Vertical", vertical ? 1 : 0);

    auto track = [vertical](Canvas& c, const SkinRect& r) {
        c.Fill(r, kTrack);
        if (vertical) c.VerticalLine(r.x, r.y, r.y + r.h - 1, kLine);
        else c.HorizontalLine(r.x, r.x + r.w - 1, r.y, kLine);
    };
    const SkinMargins edge = vertical ? SkinMargins{1, 0, 0, 0} : SkinMargins{0, 1, 0, 0};
    auto [tw, th] = size(16);
    AddStates(atlas, e, "Track", {SkinState::Normal}, tw, th, [=](Canvas& c, const SkinRect& r, SkinState) { track(c, r); });
    e.Margins("Track", edge);

    auto [bw, bh] = size(24);
    AddStates(atlas, e, "Thumb", {SkinState::Normal, SkinState::Hot, SkinState::Down}, bw, bh,
              [vertical](Canvas& c, const SkinRect& r, SkinState state) {
                  const int width = state == SkinState::Normal ? 7 : 9;
                  const SkinColor color = state == SkinState::Normal ? Hex(0xB9C3CB)
                                          : state == SkinState::Hot ? kBorderDark : kAccentMid;
                  const int across = vertical ? r.w : r.h;
                  const int offset = (across - width + 1) / 2;
                  const SkinRect pill = vertical ? SkinRect{r.x + offset, r.y + 2, width, r.h - 4}
                                                 : SkinRect{r.x + 2, r.y + offset, r.w - 4, width};
                  c.RoundedFill(pill, width / 2.0, color, kTrack);
              });
    e.Margins("Thumb", vertical ? SkinMargins{0, 7, 0, 7} : SkinMargins{7, 0, 7, 0}).Transparent("Thumb");

    auto [uw, uh] = size(17);
    AddStates(atlas, e, "Button", {SkinState::Normal, SkinState::Hot, SkinState::Down}, uw, uh,
              [=](Canvas& c, const SkinRect& r, SkinState state) {
                  track(c, r);
                  if (state != SkinState::Normal) {
                      const SkinRect inner = vertical ? SkinRect{r.x + 3, r.y + 2, r.w - 5, r.h - 4}
                                                      : SkinRect{r.x + 2, r.y + 3, r.w - 4, r.h - 5};
                      c.RoundedFill(inner, 3, state == SkinState::Hot ? kSunken : kBorderLight, kTrack);
                  }
              });
    e.Margins("Button", edge);
    atlas.NewRow();

    const std::pair<SkinState, SkinColor> glyphColors[] = {{SkinState::Normal, kGlyph}, {SkinState::Hot, kText},
                                                           {SkinState::Down, kAccentDark}, {SkinState::Disabled, kBorder}};
    const char* arrows[2] = {vertical ? "ArrowUp" : "ArrowLeft", vertical ? "ArrowDown" : "ArrowRight"};
    for (int i = 0; i < 2; ++i) {
        const int direction = i == 0 ? -1 : 1;
        for (auto [state, color] : glyphColors) {
            const SkinColor backdrop = state == SkinState::Hot ? kSunken : state == SkinState::Down ? kBorderLight : kTrack;
            auto [gw, gh] = vertical ? std::pair{9, 6} : std::pair{6, 9};
            e.State(arrows[i], state, atlas.Place(gw, gh, [=](Canvas& c, const SkinRect& r) {
                Glyphs::Chevron(c, r, vertical ? 0 : direction, vertical ? direction : 0, 7, color, backdrop);
            }));
        }
        e.Transparent(arrows[i]);
    }
    if (corner) {
        e.State("Corner", SkinState::Normal, atlas.Place(19, 20, [](Canvas& c, const SkinRect& r) {
            c.Fill(r, kTrack);
            c.HorizontalLine(r.x, r.x + r.w - 1, r.y, kLine);
            c.VerticalLine(r.x, r.y, r.y + r.h - 1, kLine);
        }));
        e.Value("CornerSize", 19);
    }
    e.Value("ButtonSize", 17).Value("MinThumbSize", 18).Color("Color", kTrack);
    atlas.NewRow();
}

void AddSpinButton(SkinBuild& build) {
    Atlas& atlas = build.Picture(kControlsPicture);
    ElementWriter e = build.AddControl("spinbutton");
    e.Type("spinbutton").Picture(kControlsPicture);
    AddStates(atlas, e, "Button", {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled}, 16, 10,
              [](Canvas& c, const SkinRect& r, SkinState state) {
                  const BoxStyle s = ButtonStyle(state);
                  c.RoundedBox(r, 2, s.border, s.top, s.bottom, kWhite);
              });
    e.Margins("Button", SkinMargins{3, 3, 3, 3}).Transparent("Button");
    for (int direction : {-1, 1}) {
        const char* part = direction < 0 ? "ArrowUp" : "ArrowDown";
        for (auto [state, color] : {std::pair{SkinState::Normal, kGlyph}, std::pair{SkinState::Disabled, kTextDisabled}}) {
            e.State(part, state, atlas.Place(7, 4, [=](Canvas& c, const SkinRect& r) {
                if (direction > 0) Glyphs::TriangleDown(c, r, 7, color, kFaceBottom);
                else c.Triangle(r.x, r.y + 3.5, r.x + 7, r.y + 3.5, r.x + 3.5, r.y, color, kWhite);
            }));
        }
        e.Transparent(part);
    }
    atlas.NewRow();
}

}  // namespace

void AddControlArt(SkinBuild& build) {
    const SharedParts shared = DrawSharedParts(build.Picture(kControlsPicture));
    AddPanels(build);
    AddTabs(build);
    AddFields(build, shared);
    AddButtons(build, shared);
    AddChecks(build);
    AddScrollBar(build, "hscrollbar", false, false);
    AddScrollBar(build, "vscrollbar", true, false);
    AddScrollBar(build, "bothhscrollbar", false, true);
    AddSpinButton(build);
}
