#pragma once
// Colour arithmetic for drawing the skin's pictures before they are reduced to the palette.
#include "skin/SkinTypes.h"

#include <algorithm>
#include <cmath>

inline SkinColor Hex(unsigned rgb) {
    return SkinColor{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// t = 0 gives a, t = 1 gives b.
inline SkinColor Mix(SkinColor a, SkinColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (static_cast<double>(y) - x) * t));
    };
    return SkinColor{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}
