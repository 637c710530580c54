#pragma once
// The palette every picture of the skin shares: the theme's colours exactly, ramps between
// them for gradients and anti-aliased edges, and the transparent colour.
#include "skin/SkinTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Palette {
public:
    Palette();
    const std::vector<SkinColor>& Colors() const { return colors_; }
    // The nearest palette entry (the transparent colour only for itself).
    uint8_t IndexOf(SkinColor c);

private:
    void Add(SkinColor c);
    void AddRamp(SkinColor from, SkinColor to, int steps);

    std::vector<SkinColor> colors_;
    std::unordered_map<uint32_t, uint8_t> cache_;
};
