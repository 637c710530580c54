#pragma once
// A decoded 8-bit palettized picture: one palette index per pixel, rows top-down.
#include "skin/SkinTypes.h"

#include <cstdint>
#include <vector>

class SkinPicture {
public:
    SkinPicture() = default;
    // Throws Exception when the sizes do not match or an index lies outside the palette.
    SkinPicture(int width, int height, std::vector<SkinColor> palette, std::vector<uint8_t> indices);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<SkinColor>& Palette() const { return palette_; }
    const std::vector<uint8_t>& Indices() const { return indices_; }
    uint8_t IndexAt(int x, int y) const { return indices_[static_cast<size_t>(y) * width_ + x]; }
    SkinColor ColorAt(int x, int y) const { return palette_[IndexAt(x, y)]; }
    bool Contains(const SkinRect& r) const;

    bool operator==(const SkinPicture& o) const {
        return width_ == o.width_ && height_ == o.height_ && palette_ == o.palette_ && indices_ == o.indices_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<SkinColor> palette_;
    std::vector<uint8_t> indices_;
};
