#include "platform/OffscreenBuffer.h"

#include <algorithm>

#include "platform/DibSection.h"

LONG OffscreenBuffer::sharedInUse_ = 0;

OffscreenBuffer::Surface& OffscreenBuffer::Shared() {
    static Surface surface;
    return surface;
}

bool OffscreenBuffer::Surface::Make(int w, int h) {
    if (dc) ::SelectObject(dc.get(), firstBitmap);
    bitmap.reset();
    dc.reset();
    width = height = 0;
    uint32_t* pixels = nullptr;
    UniqueBitmap made = CreateDibSection32(w, h, &pixels);
    UniqueMemoryDc memory(::CreateCompatibleDC(nullptr));
    if (!made || !memory) return false;
    firstBitmap = ::SelectObject(memory.get(), made.get());
    bitmap = std::move(made);
    dc = std::move(memory);
    width = w;
    height = h;
    return true;
}

OffscreenBuffer::Surface::~Surface() {
    // The bitmap leaves the DC before either is deleted.
    if (dc) ::SelectObject(dc.get(), firstBitmap);
}

OffscreenBuffer::OffscreenBuffer(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    Surface* surface = &own_;
    if (::InterlockedExchange(&sharedInUse_, 1) == 0) {
        usesShared_ = true;
        surface = &Shared();
    }
    // Grown in steps, so a window that widens a little at a time does not remake it each time.
    if (!surface->Fits(width, height) &&
        !surface->Make(std::max(width, surface->width + 64), std::max(height, surface->height + 64)))
        return;
    dc_ = surface->dc.get();
    // Whatever one paint selects or sets is undone before the next one draws here.
    savedState_ = ::SaveDC(dc_);
}

OffscreenBuffer::~OffscreenBuffer() {
    if (dc_ && savedState_) ::RestoreDC(dc_, savedState_);
    if (usesShared_) ::InterlockedExchange(&sharedInUse_, 0);
}

void OffscreenBuffer::CopyTo(HDC target, int x, int y) const {
    if (dc_) ::BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}
