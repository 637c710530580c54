/*
 * Turns mouse input into positions within a range and paints the bar, with the skin's element when
 * there is one and with system drawing otherwise. Layout is computed afresh from the client size
 * and range for each paint, press and drag, so hits are tested against the same geometry that is
 * drawn. A press records the piece hit in pressed_, which selects its pushed look and decides
 * whether later moves drag the thumb. User moves end in SetPosition, which clamps, repaints and
 * fires OnChange.
 */
#include "skin/SkinScrollBar.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/Text.h"
#include "skin/SkinControlPainter.h"

TbsSkinScrollBar::TbsSkinScrollBar(TComponent* owner) : TbsSkinControl(owner, "hscrollbar") {
    tabStop_ = false;
    width_ = 200;
    height_ = 19;
}

void TbsSkinScrollBar::SetVertical(bool vertical) {
    vertical_ = vertical;
    // A bar turned vertical takes the vertical element unless it names one of its own.
    if (vertical && (SkinDataName() == "hscrollbar" || SkinDataName() == "bothhscrollbar")) SetSkinDataName("vscrollbar");
    Invalidate();
}

// For 0 to 99 with a page of 10 the last position is 90, showing 90 to 99. A page of 0 counts as
// 1, and a page larger than the range leaves min_ as the one position.
int TbsSkinScrollBar::MaxPosition() const { return std::max(min_, max_ - std::max(page_, 1) + 1); }

void TbsSkinScrollBar::SetParams(int min, int max, int page, int position) {
    const int oldMin = min_, oldMax = max_, oldPage = page_, oldPosition = position_;
    min_ = min;
    max_ = std::max(min, max);
    page_ = std::max(0, page);
    // MaxPosition reads the fields set just above, so this has to come last. Its floor at min_
    // keeps the bounds of the clamp in order.
    position_ = std::clamp(position, min_, MaxPosition());
    // A grid sets its bars again after every change of its rows; the same figures draw the same bar.
    if (min_ != oldMin || max_ != oldMax || page_ != oldPage || position_ != oldPosition) Invalidate();
}

void TbsSkinScrollBar::SetPosition(int position) {
    position = std::clamp(position, min_, MaxPosition());
    // The test follows the clamp, so pushing against either end neither repaints nor fires. It
    // also stops a handler that sets the same position from recursing.
    if (position == position_) return;
    // Stored before OnChange runs, so the handler reads the new position.
    position_ = position;
    Invalidate();
    if (OnChange) OnChange(this);
}

bool TbsSkinScrollBar::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "Kind")) SetVertical(value.IsIdentifier("sbVertical"));
    else if (SameText(name, "Min")) min_ = reader.Integer(value);
    else if (SameText(name, "Max")) max_ = reader.Integer(value);
    else if (SameText(name, "PageSize")) page_ = reader.Integer(value);
    else if (SameText(name, "Position")) position_ = reader.Integer(value);
    else if (SameText(name, "OnChange")) OnChange = reader.Handler(value);
    else if (SameText(name, "SmallChange") || SameText(name, "LargeChange") ||
             SameText(name, "BothMarkerWidth") || SameText(name, "TabStop"))
        ;  // steps are one row and one page; never a tab stop
    else return TbsSkinControl::ReadProperty(name, value, reader);
    return true;
}

SkinScrollBarLayout TbsSkinScrollBar::PlainLayout() const {
    // The plain look: square arrow buttons, the thumb in proportion to the page.
    SkinScrollBarLayout l;
    l.vertical = vertical_;
    RECT b{0, 0, ClientWidth(), ClientHeight()};
    l.bounds = b;
    int along = vertical_ ? b.bottom : b.right, across = vertical_ ? b.right : b.bottom;
    // Square buttons shrink to half the length on a short bar: 200 x 19 gives 19 each, while 30 x
    // 19 gives 15 each and no track.
    int button = std::min(across, along / 2);
    auto span = [&](int from, int to) { return vertical_ ? RECT{0, from, across, to} : RECT{from, 0, to, across}; };
    l.decrease = span(0, button);
    l.increase = span(along - button, along);
    l.track = span(button, along - button);
    int trackLength = std::max(0, along - 2 * button);
    int range = max_ - min_ + 1;
    int page = std::max(page_, 1);
    // Without a thumb its rectangle stays empty and travel 0, which HasThumb and MouseMoveTo test.
    if (range > page && trackLength > 8) {
        // A 200 x 19 bar over 0 to 100 with page 10 has a track of 162 and a thumb of 162 * 10 /
        // 101 = 16, so travel is 146. Position 50 of 91 gives offset 80, and the thumb spans 99 to
        // 115.
        int thumb = std::max(8, trackLength * page / range);
        l.travel = trackLength - thumb;
        int offset = l.travel * (position_ - min_) / std::max(1, MaxPosition() - min_);
        l.thumb = span(button + offset, button + offset + thumb);
        l.pageDecrease = span(button, button + offset);
        l.pageIncrease = span(button + offset + thumb, along - button);
    }
    return l;
}

SkinScrollBarLayout TbsSkinScrollBar::Layout() const {
    if (const SkinElement* bar = Element())
        return SkinScrollBarLayout::Compute(*bar, {0, 0, ClientWidth(), ClientHeight()}, min_, max_, page_, position_);
    return PlainLayout();
}

void TbsSkinScrollBar::Paint(HDC dc) {
    SkinScrollBarLayout layout = Layout();
    if (const SkinElement* bar = Element()) {
        SkinScrollBarStates states;
        states.enabled = Enabled();
        // A press on the track shows nothing as down, since just the two arrows and the thumb are
        // asked about.
        auto stateOf = [&](SkinScrollBarHit hit) { return pressed_ == hit ? SkinState::Down : SkinState::Normal; };
        states.decrease = stateOf(SkinScrollBarHit::Decrease);
        states.increase = stateOf(SkinScrollBarHit::Increase);
        states.thumb = stateOf(SkinScrollBarHit::Thumb);
        SkinControlPainter(*Painter()).DrawScrollBar(dc, *bar, layout, states);
        return;
    }
    PaintPlain(dc, layout);
}

void TbsSkinScrollBar::PaintPlain(HDC dc, const SkinScrollBarLayout& layout) {
    // The whole bar is filled first; the buttons and the thumb are drawn over it.
    RECT track = layout.bounds;
    ::FillRect(dc, &track, ::GetSysColorBrush(COLOR_SCROLLBAR));
    auto button = [&](RECT r, UINT kind, SkinScrollBarHit hit) {
        ::DrawFrameControl(dc, &r, DFC_SCROLL, kind | (pressed_ == hit ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
    };
    button(layout.decrease, vertical_ ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, SkinScrollBarHit::Decrease);
    button(layout.increase, vertical_ ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, SkinScrollBarHit::Increase);
    if (layout.HasThumb()) {
        RECT thumb = layout.thumb;
        ::FillRect(dc, &thumb, ::GetSysColorBrush(COLOR_BTNFACE));
        ::DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

void TbsSkinScrollBar::Step(SkinScrollBarHit hit) {
    // A step of 0, from the thumb, the corner or a miss, moves nothing. A page of 0 steps by 1 on
    // the track.
    if (int step = ScrollBarStep(hit, std::max(page_, 1))) SetPosition(position_ + step);
}

void TbsSkinScrollBar::MouseDownAt(POINT p) {
    SkinScrollBarLayout layout = Layout();
    // Remembering where the thumb was gripped keeps it from jumping to the pointer. The capture
    // taken below keeps moves and the button release coming here when the pointer leaves the bar.
    pressed_ = layout.HitTest(p);
    if (pressed_ == SkinScrollBarHit::Thumb)
        dragOffset_ = vertical_ ? p.y - layout.thumb.top : p.x - layout.thumb.left;
    else Step(pressed_);
    ::SetCapture(handle_);
    // Shows the pushed look even when the position did not change.
    Invalidate();
}

void TbsSkinScrollBar::MouseMoveTo(POINT p) {
    if (pressed_ != SkinScrollBarHit::Thumb) return;
    SkinScrollBarLayout layout = Layout();
    // Gives the wanted distance of the thumb's leading edge from the track start. With the grip 6
    // pixels into the thumb, a pointer at 115 and a track at 19 give 90.
    int offset = (vertical_ ? p.y - layout.track.top : p.x - layout.track.left) - dragOffset_;
    if (Element()) {
        SetPosition(layout.PositionForThumb(offset, min_, max_, page_));
    } else if (layout.travel > 0) {
        offset = std::clamp(offset, 0, layout.travel);
        // MulDiv rounds to the nearest position and uses a 64-bit product: offset 90 of travel 146
        // over 0 to 91 gives 56.
        SetPosition(min_ + MulDiv(offset, MaxPosition() - min_, layout.travel));
    }
}

LRESULT TbsSkinScrollBar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // These macros keep the sign, which matters while captured: left of or above the bar the
    // coordinates are negative. For other messages p is meaningless and unused.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
        // The second press of a fast pair arrives as a double click, so it must step too.
        case WM_LBUTTONDBLCLK: MouseDownAt(p); return 0;
        case WM_MOUSEMOVE: MouseMoveTo(p); return 0;
        case WM_LBUTTONUP:
            if (pressed_ != SkinScrollBarHit::None) {
                // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this
                // procedure.
                pressed_ = SkinScrollBarHit::None;
                ::ReleaseCapture();
                Invalidate();
            }
            return 0;
        // When another window takes the capture, the button release may never arrive here, so the
        // press ends now.
        case WM_CAPTURECHANGED:
            pressed_ = SkinScrollBarHit::None;
            Invalidate();
            return 0;
        default: return TbsSkinControl::WndProc(msg, wp, lp);
    }
}
