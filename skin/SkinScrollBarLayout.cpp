/*
 * Divides a scroll bar's rectangle into buttons, track, thumb and corner, and converts between
 * positions and pixels. Compute maps a position to a thumb offset and PositionForThumb maps an
 * offset back; both take the last position from LastPosition, so they agree on the range. HitTest
 * names the piece under a point and ScrollBarStep turns that piece into a signed move.
 */
#include "skin/SkinScrollBarLayout.h"

#include <algorithm>

namespace {

// Lays out along the bar's length with `a` as the start and `b` as the end of a span.
RECT Span(const SkinScrollBarLayout& l, int a, int b) {
    return l.vertical ? RECT{l.bounds.left, a, l.bounds.right, b} : RECT{a, l.bounds.top, b, l.bounds.bottom};
}

int LastPosition(int min, int max, int page) { return std::max(min, max - std::max(page, 1) + 1); }

}  // namespace

SkinScrollBarLayout SkinScrollBarLayout::Compute(const SkinElement& bar, const RECT& bounds, int min, int max,
                                                 int page, int position) {
    SkinScrollBarLayout l;
    l.vertical = bar.Int("Vertical", 0) != 0;
    l.bounds = bounds;
    int start = l.vertical ? bounds.top : bounds.left;
    int end = l.vertical ? bounds.bottom : bounds.right;
    // The corner is cut off the far end first, so the buttons and track share what is left.
    // Without a CornerSize it is as long as the bar is thick.
    if (bar.FindPart("Corner")) {
        const int across = l.vertical ? bounds.right - bounds.left : bounds.bottom - bounds.top;
        const int cornerSize = std::min(bar.Int("CornerSize", across), std::max(0, end - start));
        l.corner = Span(l, end - cornerSize, end);
        end -= cornerSize;
    }
    const int length = std::max(0, end - start);
    // At the default size a bar 200 long keeps a track of 166; one only 20 long gets two buttons
    // of 10 and no track.
    const int button = std::min(bar.Int("ButtonSize", 17), length / 2);
    l.decrease = Span(l, start, start + button);
    l.increase = Span(l, end - button, end);
    const int trackStart = start + button, trackEnd = end - button;
    l.track = Span(l, trackStart, trackEnd);

    const int trackLength = trackEnd - trackStart;
    const int range = max - min + 1;
    const int minThumb = bar.Int("MinThumbSize", 16);
    // The product is taken in 64 bits, as track times page can exceed an int. Track 166, page 10
    // and range 101 give 16.
    int thumbLength = page > 0 && range > 0 ? static_cast<int>(static_cast<long long>(trackLength) * page / range) : minThumb;
    thumbLength = std::max(thumbLength, minThumb);
    // With no thumb to place, the whole track becomes pageDecrease, and travel stays 0.
    if (range <= 0 || (page > 0 && page >= range) || thumbLength > trackLength) {
        l.pageDecrease = l.track;
        return l;
    }
    l.travel = trackLength - thumbLength;
    const int last = LastPosition(min, max, page);
    const int clamped = std::clamp(position, min, last);
    // With page 0 and max equal to min, last equals min here, and the test avoids a division by
    // zero.
    const int offset = last > min ? static_cast<int>(static_cast<long long>(l.travel) * (clamped - min) / (last - min)) : 0;
    l.thumb = Span(l, trackStart + offset, trackStart + offset + thumbLength);
    l.pageDecrease = Span(l, trackStart, trackStart + offset);
    l.pageIncrease = Span(l, trackStart + offset + thumbLength, trackEnd);
    return l;
}

SkinScrollBarHit SkinScrollBarLayout::HitTest(POINT p) const {
    const std::pair<const RECT*, SkinScrollBarHit> order[] = {
        {&thumb, SkinScrollBarHit::Thumb},          {&decrease, SkinScrollBarHit::Decrease},
        {&increase, SkinScrollBarHit::Increase},    {&pageDecrease, SkinScrollBarHit::PageDecrease},
        {&pageIncrease, SkinScrollBarHit::PageIncrease}, {&corner, SkinScrollBarHit::Corner}};
    for (const auto& [rect, hit] : order) {
        // PtInRect leaves out the right and bottom edges, so adjoining pieces share no pixel and
        // empty ones never match.
        if (::PtInRect(rect, p)) return hit;
    }
    return SkinScrollBarHit::None;
}

int SkinScrollBarLayout::PositionForThumb(int offset, int min, int max, int page) const {
    const int last = LastPosition(min, max, page);
    if (travel <= 0) return min;
    const int clamped = std::clamp(offset, 0, travel);
    // Adding half the travel rounds to the nearest position: offset 80 of travel 150 over 0 to 91
    // gives (7280 + 75) / 150 = 49, which Compute places at 80 again.
    return min + static_cast<int>((static_cast<long long>(clamped) * (last - min) + travel / 2) / travel);
}

int ScrollBarStep(SkinScrollBarHit hit, int page) {
    // The page is used as given; TbsSkinScrollBar passes at least 1 so that a track press moves.
    switch (hit) {
        case SkinScrollBarHit::Decrease: return -1;
        case SkinScrollBarHit::Increase: return 1;
        case SkinScrollBarHit::PageDecrease: return -page;
        case SkinScrollBarHit::PageIncrease: return page;
        default: return 0;
    }
}
