/*
 * Works out where the borders, caption, title and caption buttons of a window lie, and draws them
 * from the skin's FORMINFO, caption and button objects. Layout turns a window size into rectangles
 * that ButtonAt and Draw both take, so a button is hit where it was drawn as long as the caller
 * passes the same layout to both. Nothing is kept between calls; the objects are looked up each
 * time. A missing button or caption object is passed over, and without FORMINFO nothing is drawn.
 */
#include "skin/SkinFramePainter.h"

#include "skin/IniSection.h"

const char* SkinFramePainter::ObjectName(SkinFrameButton b) {
    switch (b) {
    case SkinFrameButton::SystemMenu: return "sysmenubutton";
    case SkinFrameButton::Minimize: return "minimizebutton";
    case SkinFrameButton::Maximize: return "maximizebutton";
    case SkinFrameButton::RollUp: return "rollupbutton";
    case SkinFrameButton::Close: return "closebutton";
    }
    return "";
}

// The nine-slice margins of the Frame part double as the border widths, so the client area begins
// where the picture's middle does.
SkinMargins SkinFramePainter::Borders() const {
    const SkinElement* form = painter_.Find("FORMINFO");
    const SkinPart* frame = form ? form->FindPart("Frame") : nullptr;
    return frame ? frame->Margins() : SkinMargins{};
}

RECT SkinFramePainter::PlaceButton(const SkinElement& object, SIZE window) const {
    const SIZE size = painter_.PartSize(object, "Button");
    const int offset = object.Int("Offset", 0);
    // Offset counts from the side the button is aligned to: in a window 300 wide, a right-aligned
    // button 20 wide with Offset 5 gets left = 300 - 5 - 20 = 275.
    const int left = IniNamesEqual(object.Text("Align", "Right"), "Left") ? offset : window.cx - offset - size.cx;
    const int top = object.Int("Top", 0);
    return RECT{left, top, left + size.cx, top + size.cy};
}

SkinFrameLayout SkinFramePainter::Layout(SIZE window, std::array<bool, kSkinFrameButtonCount> shown) const {
    SkinFrameLayout layout;
    layout.window = window;
    const SkinMargins b = Borders();
    layout.caption = RECT{b.left, 0, window.cx - b.right, b.top};
    layout.client = RECT{b.left, b.top, window.cx - b.right, window.cy - b.bottom};
    // A window lower than its borders, as when rolled up, gets an empty client area instead of an
    // inverted one: borders of 24 and 4 at height 24 give bottom 20, raised to 24.
    if (layout.client.bottom < layout.client.top) layout.client.bottom = layout.client.top;

    const SkinElement* caption = painter_.Find("caption");
    // TextLeft and TextRight are distances from the window's edges, not from its borders.
    const int textLeft = caption ? caption->Int("TextLeft", b.left + 4) : b.left + 4;
    const int textRight = caption ? caption->Int("TextRight", b.right + 4) : b.right + 4;
    layout.title = RECT{textLeft, 0, window.cx - textRight, b.top};
    for (int i = 0; i < kSkinFrameButtonCount; ++i) {
        const SkinElement* object = painter_.Find(ObjectName(static_cast<SkinFrameButton>(i)));
        if (shown[static_cast<size_t>(i)] && object) layout.buttons[static_cast<size_t>(i)] = PlaceButton(*object, window);
    }
    return layout;
}

std::optional<SkinFrameButton> SkinFramePainter::ButtonAt(const SkinFrameLayout& layout, POINT p) const {
    for (int i = 0; i < kSkinFrameButtonCount; ++i) {
        // PtInRect matches no point in an empty rectangle, so a hidden button can't be hit.
        if (::PtInRect(&layout.buttons[static_cast<size_t>(i)], p)) return static_cast<SkinFrameButton>(i);
    }
    return std::nullopt;
}

void SkinFramePainter::Draw(HDC dc, const SkinFrameLayout& layout, std::string_view title,
                            const SkinFrameState& state) const {
    const SkinElement* form = painter_.Find("FORMINFO");
    if (!form) return;
    const RECT window{0, 0, layout.window.cx, layout.window.cy};
    painter_.DrawPart(dc, window, *form, "Frame", state.active ? SkinState::Normal : SkinState::Inactive, false);

    if (const SkinElement* caption = painter_.Find("caption")) {
        const COLORREF normal = painter_.Color(*caption, "FontColor", ::GetSysColor(COLOR_CAPTIONTEXT));
        // An inactive caption falls back to the active colour, and that to the system's caption
        // colour.
        const COLORREF color = state.active ? normal : painter_.Color(*caption, "InactiveFontColor", normal);
        painter_.DrawTextWith(dc, layout.title, title, painter_.FontAtSkinSize(*caption), color,
                              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    for (int i = 0; i < kSkinFrameButtonCount; ++i) {
        const auto button = static_cast<SkinFrameButton>(i);
        const RECT& r = layout.Button(button);
        const SkinElement* object = painter_.Find(ObjectName(button));
        if (!object || r.right <= r.left) continue;
        const bool alternate = (button == SkinFrameButton::Maximize && state.maximized) ||
                               (button == SkinFrameButton::RollUp && state.rolledUp);
        // A skin without an Alternate part keeps showing the plain button.
        const char* part = alternate && object->FindPart("Alternate") ? "Alternate" : "Button";
        SkinState s = state.buttons[static_cast<size_t>(i)];
        // Hot and Down are kept in an inactive window, so its buttons still answer the mouse.
        if (!state.active && s == SkinState::Normal) s = SkinState::Inactive;
        painter_.DrawPart(dc, r, *object, part, s);
    }
}
