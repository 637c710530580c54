/*
 * Drawing goes through Dc() or Fill into the bitmap, while Pixel, Pixels and SaveBmp read the same
 * memory directly through bits_. GDI may hold drawing calls back in a batch, so these three call
 * GdiFlush before they read. They take row 0 as the top row and rows as width_ pixels apart,
 * without padding.
 */
#pragma once
// A 32-bit bitmap in a memory DC for drawing tests: pixels can be read back and the whole
// picture saved as a .bmp file for review.
#include "platform/DibSection.h"
#include "platform/Win32Handle.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF background) : width_(width), height_(height) {
        bitmap_ = CreateDibSection32(width, height, &bits_);
        dc_.reset(::CreateCompatibleDC(nullptr));
        previous_ = ::SelectObject(dc_.get(), bitmap_.get());
        Fill(RECT{0, 0, width, height}, background);
    }
    // Puts the first bitmap back before the members go, since a bitmap cannot be deleted while it
    // is selected into a DC.
    ~TestCanvas() { ::SelectObject(dc_.get(), previous_); }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC Dc() const { return dc_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(const RECT& r, COLORREF color) {
        UniqueBrush brush(::CreateSolidBrush(color));
        ::FillRect(dc_.get(), &r, brush.get());
    }
    COLORREF Pixel(int x, int y) const {
        ::GdiFlush();
        // Nothing checks x and y; they must lie inside the canvas.
        const uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
        // The memory holds 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so 0x00112233 comes back as
        // 0x00332211.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of a rectangle, row by row, for comparing two drawings.
    std::basic_string<uint32_t> Pixels(const RECT& r) const {
        ::GdiFlush();
        std::basic_string<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y) out.append(bits_ + static_cast<size_t>(y) * width_ + r.left, r.right - r.left);
        return out;
    }
    bool SaveBmp(const std::string& path) const {
        ::GdiFlush();
        const uint32_t imageBytes = static_cast<uint32_t>(width_) * height_ * 4;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + imageBytes;
        BITMAPINFOHEADER info{};
        info.biSize = sizeof info;
        info.biWidth = width_;
        // A negative height stores the rows top first, the order they have in bits_.
        info.biHeight = -height_;
        info.biPlanes = 1;
        info.biBitCount = 32;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&info), sizeof info);
        out.write(reinterpret_cast<const char*>(bits_), imageBytes);
        return static_cast<bool>(out);
    }

private:
    int width_;
    int height_;
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};
