#pragma once
// Value types of the skin model, free of Win32 so the formats build natively.
#include <cstdint>
#include <string>

struct SkinColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const SkinColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const SkinColor& o) const { return !(*this == o); }
};

// A rectangle in a picture: left, top, width, height.
struct SkinRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SkinRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The fixed borders of a nine-slice part: corners are copied, edges stretch along one axis,
// the centre along both.
struct SkinMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SkinMargins& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct SkinFont {
    std::string face;
    int height = 0;  // character height in pixels
    bool bold = false;
    bool operator==(const SkinFont& o) const { return face == o.face && height == o.height && bold == o.bold; }
    bool operator<(const SkinFont& o) const {
        if (face != o.face) return face < o.face;
        if (height != o.height) return height < o.height;
        return bold < o.bold;
    }
};

// The states a part can be drawn in. A part without a rectangle for a state draws its Normal one.
enum class SkinState { Normal, Hot, Down, Disabled, Focused, Active, Inactive };
constexpr int kSkinStateCount = 7;

// INI spelling of each state ("Normal", "Hot", ...).
const char* SkinStateName(SkinState state);
