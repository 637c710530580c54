#pragma once
// One skin picture as a GDI bitmap, selected into its own memory DC for as long as it lives,
// so drawing a part is a single blit. 32 bits per pixel: the palette is resolved once here and
// the transparent colour stays exact for TransparentBlt.
#include "skin/SkinPicture.h"

#include "platform/Win32Handle.h"

#include <windows.h>

class SkinBitmap {
public:
    // Throws Exception when GDI cannot create the bitmap or the DC.
    explicit SkinBitmap(const SkinPicture& picture);
    ~SkinBitmap();
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    HDC Dc() const { return dc_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_;
    int height_;
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
};
