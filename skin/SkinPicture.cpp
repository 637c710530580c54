/*
 * Holds a decoded palettized picture whose constructor rejects inconsistent data, so that the
 * accessors can index pixels and palette without checks of their own.
 */
#include "skin/SkinPicture.h"

#include "platform/Exception.h"

SkinPicture::SkinPicture(int width, int height, std::vector<SkinColor> palette, std::vector<uint8_t> indices)
    : width_(width), height_(height), palette_(std::move(palette)), indices_(std::move(indices)) {
    // The sign tests come first, so a negative size is never cast to size_t for the product.
    if (width_ <= 0 || height_ <= 0 ||
        indices_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
        throw Exception("Skin picture: " + std::to_string(indices_.size()) + " pixels do not make " +
                        std::to_string(width_) + " x " + std::to_string(height_));
    }
    if (palette_.empty() || palette_.size() > 256) {
        throw Exception("Skin picture: a palette of " + std::to_string(palette_.size()) + " colours");
    }
    for (uint8_t index : indices_) {
        if (index >= palette_.size()) {
            throw Exception("Skin picture: pixel colour " + std::to_string(index) + " lies outside its " +
                            std::to_string(palette_.size()) + "-colour palette");
        }
    }
}

bool SkinPicture::Contains(const SkinRect& r) const {
    // Comparing with width_ - r.w avoids the sum r.x + r.w, which could overflow. In a picture 10
    // wide, x 8 with w 3 fails because 8 > 7.
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x <= width_ - r.w && r.y <= height_ - r.h;
}
