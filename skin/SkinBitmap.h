#pragma once
// One skin picture as GDI bitmaps, each selected into its own memory DC for as long as it
// lives, so drawing a part is a single blit. 32 bits per pixel, the palette resolved once here.
// Beside the opaque copy there is a masked one for transparent parts: the skin's transparent
// colour has alpha 0, every other pixel alpha 255, so AlphaBlend draws such a part in one
// call that stays inside the graphics engine (TransparentBlt asks the display device about
// itself on every call under Wine, several window-server round trips per part).
#include "skin/SkinPicture.h"

#include "platform/Win32Handle.h"

#include <windows.h>

class SkinBitmap {
public:
    // Throws Exception when GDI cannot create the bitmaps or the DCs.
    SkinBitmap(const SkinPicture& picture, SkinColor transparent);
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    HDC Dc() const { return opaque_.dc.get(); }
    HDC MaskedDc() const { return masked_.dc.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    struct Surface {
        UniqueBitmap bitmap;
        UniqueMemoryDc dc;
        HGDIOBJ previous = nullptr;
        ~Surface();
    };
    // A top-down 32-bit DIB of the picture's size, its pixels from `pixel(x, y)`.
    template <typename PixelOf>
    void Make(Surface& surface, PixelOf pixel);

    int width_;
    int height_;
    Surface opaque_;
    Surface masked_;
};
