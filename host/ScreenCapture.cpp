/*
 * Copies the primary screen into a 32-bit bitmap, encodes the pixels as a PNG in memory and writes
 * that to a file in one go. The GDI objects are released before the encoding and the file access,
 * so a failure reported there leaves none behind. zlib supplies both the compression and the chunk
 * checksums.
 */
#include "host/ScreenCapture.h"

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// PNG stores its integers with the high byte first: 800 (0x320) becomes 00 00 03 20.
void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, while the checksum covers type and data but not the
    // length, so its start is taken here. An empty chunk such as IEND still gets a checksum over
    // its four type bytes.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

// Expects width * height * 4 bytes, top row first and without padding between rows.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> raw;
    // Each row takes a filter byte and three bytes per pixel: 2401 for a width of 800.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const uint8_t* row = bgra.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // Blue comes first in the source and red first in the PNG; the fourth byte is dropped.
            raw.push_back(row[x * 4 + 2]);
            raw.push_back(row[x * 4 + 1]);
            raw.push_back(row[x * 4 + 0]);
        }
    }
    // Goes in as the worst-case size and comes back from compress2 as the real one, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress the screenshot");
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    AppendBigEndian(header, static_cast<uint32_t>(width));
    AppendBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace

void SaveScreenAsPng(const std::string& path) {
    int width = ::GetSystemMetrics(SM_CXSCREEN);
    int height = ::GetSystemMetrics(SM_CYSCREEN);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    // Four bytes per pixel leave no padding at a row's end, so the whole image can be copied as
    // one block.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    BOOL copied = ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    std::vector<uint8_t> pixels;
    // The bits belong to the bitmap and must be copied before it is deleted. After a failed copy
    // pixels stays empty, and the throw waits until the cleanup is done.
    if (copied && bits) {
        const auto* begin = static_cast<const uint8_t*>(bits);
        pixels.assign(begin, begin + static_cast<size_t>(width) * height * 4);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (pixels.empty()) throw std::runtime_error("cannot read the screen");

    std::vector<uint8_t> png = EncodePng(width, height, pixels);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    size_t written = std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
    if (written != png.size()) throw std::runtime_error("cannot write " + path);
}
