#pragma once
// A surface in memory that a window is drawn into before one copy puts it on screen, so a
// paint never shows half-drawn. The surface is a 32-bit DIB section kept for the process and
// grown to the largest size asked for: making a DC and a display-compatible bitmap for every
// paint is several display-device queries under Wine, and each transparent copy into such a
// bitmap is more. A paint inside a paint (the shared surface in use) gets a surface of its own.
#include <windows.h>

#include "platform/Win32Handle.h"

class OffscreenBuffer {
public:
    OffscreenBuffer(int width, int height);
    ~OffscreenBuffer();
    OffscreenBuffer(const OffscreenBuffer&) = delete;
    OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

    // Null when the system could not give the memory; the caller then draws directly.
    HDC Dc() const { return dc_; }
    // The drawn width x height, placed at x, y of the target.
    void CopyTo(HDC target, int x = 0, int y = 0) const;

private:
    struct Surface {
        UniqueMemoryDc dc;
        UniqueBitmap bitmap;
        HGDIOBJ firstBitmap = nullptr;
        int width = 0, height = 0;
        bool Fits(int w, int h) const { return dc && w <= width && h <= height; }
        bool Make(int w, int h);
        ~Surface();
    };
    static Surface& Shared();
    static LONG sharedInUse_;

    Surface own_;
    bool usesShared_ = false;
    HDC dc_ = nullptr;
    int savedState_ = 0;
    int width_, height_;
};
