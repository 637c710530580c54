#include "skin/SkinBitmap.h"

#include "platform/Exception.h"
#include "platform/SystemError.h"

#include <cstring>

SkinBitmap::SkinBitmap(const SkinPicture& picture) : width_(picture.Width()), height_(picture.Height()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down, as the picture's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_ || !bits) throw Exception("Cannot create a skin bitmap: " + SystemErrorText(::GetLastError()));

    auto* pixels = static_cast<uint32_t*>(bits);
    const auto& palette = picture.Palette();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const SkinColor& c = palette[picture.IndexAt(x, y)];
            pixels[static_cast<size_t>(y) * width_ + x] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    ::GdiFlush();

    dc_.reset(::CreateCompatibleDC(nullptr));
    if (!dc_) throw Exception("Cannot create a skin drawing context: " + SystemErrorText(::GetLastError()));
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
}

SkinBitmap::~SkinBitmap() {
    // The bitmap leaves the DC before either is deleted.
    if (dc_) ::SelectObject(dc_.get(), previous_);
}
