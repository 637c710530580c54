#pragma once
// Where the pieces of a skinned scroll bar go, from the skin's sizes (ButtonSize, MinThumbSize,
// CornerSize) and the bar's range, in the terms of a Win32 SCROLLINFO: positions run from
// min to max - page + 1, and the thumb's length is to the track's as page is to the range.
#include "skin/SkinElement.h"

#include <windows.h>

enum class SkinScrollBarHit { None, Decrease, Increase, PageDecrease, PageIncrease, Thumb, Corner };

// How far a press on `hit` moves the bar: one line for an arrow, `page` lines for the track on
// either side of the thumb, back for the first two; 0 for the thumb, the corner or nothing.
int ScrollBarStep(SkinScrollBarHit hit, int page);

struct SkinScrollBarLayout {
    bool vertical = false;
    RECT bounds{};        // the whole bar, corner included
    RECT decrease{};      // up or left arrow button
    RECT increase{};      // down or right arrow button
    RECT track{};         // between the buttons
    RECT thumb{};         // empty when the range fits the page or there is no room
    RECT pageDecrease{};  // track before the thumb
    RECT pageIncrease{};  // track after the thumb
    RECT corner{};        // the square left to the other bar ("bothhscrollbar"); else empty
    int travel = 0;       // pixels the thumb can move

    // `bar` is a scroll bar element: its Vertical value gives the direction, a Corner part
    // reserves CornerSize pixels at the far end.
    static SkinScrollBarLayout Compute(const SkinElement& bar, const RECT& bounds, int min, int max, int page,
                                       int position);
    SkinScrollBarHit HitTest(POINT p) const;
    bool HasThumb() const { return thumb.right > thumb.left && thumb.bottom > thumb.top; }
    // The position that puts the thumb's leading edge `offset` pixels into the track.
    int PositionForThumb(int offset, int min, int max, int page) const;
};
