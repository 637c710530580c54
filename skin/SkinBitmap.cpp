/*
 * Renders a palette picture into two 32-bit bitmaps, one opaque and one with the transparent
 * colour cleared. Make does the work for both and takes the rule for a pixel as a callable. Each
 * bitmap stays selected in its own DC until the Surface is destroyed.
 */
#include "skin/SkinBitmap.h"

#include "platform/DibSection.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"

#include <cstdint>

namespace {

// Packs red highest, as a 32-bit DIB expects and unlike COLORREF: pure red gives 0xFF0000.
uint32_t Rgb(const SkinColor& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

bool Same(const SkinColor& a, const SkinColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

SkinBitmap::Surface::~Surface() {
    // The bitmap leaves the DC before either is deleted.
    if (dc) ::SelectObject(dc.get(), previous);
}

template <typename PixelOf>
void SkinBitmap::Make(Surface& surface, PixelOf pixel) {
    uint32_t* pixels = nullptr;
    surface.bitmap = CreateDibSection32(width_, height_, &pixels);
    if (!surface.bitmap) throw Exception("Cannot create a skin bitmap: " + SystemErrorText(::GetLastError()));
    // Rows of 32-bit pixels need no padding, so in a picture 10 wide pixel (2, 3) is at index 32.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) pixels[static_cast<size_t>(y) * width_ + x] = pixel(x, y);
    ::GdiFlush();
    surface.dc.reset(::CreateCompatibleDC(nullptr));
    if (!surface.dc) throw Exception("Cannot create a skin drawing context: " + SystemErrorText(::GetLastError()));
    // Kept for the destructor, since GDI does not delete a bitmap that is still selected into a
    // DC.
    surface.previous = ::SelectObject(surface.dc.get(), surface.bitmap.get());
}

SkinBitmap::SkinBitmap(const SkinPicture& picture, SkinColor transparent)
    : width_(picture.Width()), height_(picture.Height()) {
    const auto& palette = picture.Palette();
    Make(opaque_, [&](int x, int y) { return Rgb(palette[picture.IndexAt(x, y)]); });
    // Premultiplied, as AlphaBlend wants it: a clear pixel is all zero.
    Make(masked_, [&](int x, int y) {
        const SkinColor& c = palette[picture.IndexAt(x, y)];
        return Same(c, transparent) ? 0u : 0xFF000000u | Rgb(c);
    });
}
