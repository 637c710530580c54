/*
 * Converts between 8-bit Windows bitmap files and SkinPicture, whose rows are top-down and
 * unpadded. Read checks the file size first, then works through a second reader confined to that
 * one file, and moves the caller's reader on only after the whole bitmap has been decoded. Sizes
 * and offsets are checked before the palette and pixel buffers are allocated. Write produces the
 * same layout in one pass, since the sizes follow from the picture.
 */
#include "skin/BitmapCodec.h"

#include "platform/Exception.h"

#include <cstdlib>

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

[[noreturn]] void Damaged(const std::string& what) { throw Exception("Skin bitmap: " + what); }

// Rounds up to a multiple of four: width 5 gives 8, width 4 stays 4.
size_t RowStride(int width) { return (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3); }

struct InfoHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

// The reads follow the header's byte order and add up to 40 bytes, so the two skips must stay for
// the later fields to line up.
InfoHeader ReadInfoHeader(ByteReader& r) {
    InfoHeader h;
    h.size = r.ReadU32("bitmap info header size");
    h.width = r.ReadI32("bitmap width");
    h.height = r.ReadI32("bitmap height");
    h.planes = r.ReadU16("bitmap planes");
    h.bitCount = r.ReadU16("bitmap bits per pixel");
    h.compression = r.ReadU32("bitmap compression");
    r.Skip(12, "bitmap image size and resolution");
    h.colorsUsed = r.ReadU32("bitmap colour count");
    r.Skip(4, "bitmap important colours");
    return h;
}

// Read relies on these limits: a size of at least 40 keeps its subtraction from wrapping, and the
// bounds on the sides keep the height's absolute value and the pixel count in range. Height may be
// negative, which marks top-down rows, but not zero.
void CheckInfoHeader(const InfoHeader& h) {
    if (h.size < kInfoHeaderSize) Damaged("info header of " + std::to_string(h.size) + " bytes");
    if (h.bitCount != 8) Damaged(std::to_string(h.bitCount) + " bits per pixel; only 8 is supported");
    if (h.planes != 1) Damaged(std::to_string(h.planes) + " planes");
    if (h.compression != 0) Damaged("compressed pixels (method " + std::to_string(h.compression) + ")");
    if (h.width <= 0 || h.width > BitmapCodec::kMaxSide || h.height == 0 ||
        h.height < -BitmapCodec::kMaxSide || h.height > BitmapCodec::kMaxSide) {
        Damaged("size " + std::to_string(h.width) + " x " + std::to_string(h.height));
    }
    if (h.colorsUsed > 256) Damaged(std::to_string(h.colorsUsed) + " palette colours");
}

}  // namespace

SkinPicture BitmapCodec::Read(ByteReader& reader) {
    const size_t start = reader.Position();
    if (reader.ReadU8("bitmap signature") != 'B' || reader.ReadU8("bitmap signature") != 'M') {
        Damaged("no \"BM\" signature at offset " + std::to_string(start));
    }
    const uint32_t fileSize = reader.ReadU32("bitmap file size");
    reader.Skip(4, "bitmap reserved words");
    const uint32_t pixelOffset = reader.ReadU32("bitmap pixel offset");
    // The first test also protects the second, whose unsigned subtraction would wrap for a size
    // below 14. The 14 header bytes are already consumed, so only the rest is compared with what
    // remains.
    if (fileSize < kFileHeaderSize + kInfoHeaderSize || fileSize - kFileHeaderSize > reader.Remaining()) {
        Damaged("file size " + std::to_string(fileSize) + " does not fit the " +
                std::to_string(reader.Remaining() + kFileHeaderSize) + " bytes left");
    }
    // From here on every read stays inside this one bitmap's bytes.
    ByteReader body(reader.Current() - kFileHeaderSize, fileSize);
    // The body reader starts at the "BM" signature, so its position equals the file offset and can
    // be compared with pixelOffset.
    body.Skip(kFileHeaderSize, "bitmap file header");
    const InfoHeader info = ReadInfoHeader(body);
    CheckInfoHeader(info);

    // A count of zero means the full 256 colours in an 8-bit bitmap.
    const uint32_t colors = info.colorsUsed == 0 ? 256 : info.colorsUsed;
    // Summed in 64 bits because info.size comes from the file and could overflow 32 bits, making a
    // damaged header pass the checks below.
    const uint64_t paletteEnd = uint64_t{kFileHeaderSize} + info.size + uint64_t{colors} * 4;
    const int height = std::abs(info.height);
    const uint64_t pixelBytes = uint64_t{RowStride(info.width)} * static_cast<uint64_t>(height);
    if (paletteEnd > fileSize) Damaged("palette of " + std::to_string(colors) + " colours beyond the file end");
    // The first test guarantees that the gap skipped before the pixels is not negative. For 256
    // colours and a 40-byte info header, the pixels may start at 14 + 40 + 1024 = 1078 at the
    // earliest.
    if (pixelOffset < paletteEnd || uint64_t{pixelOffset} + pixelBytes > fileSize) {
        Damaged("pixels at offset " + std::to_string(pixelOffset) + " (" + std::to_string(pixelBytes) +
                " bytes) do not fit a file of " + std::to_string(fileSize) + " bytes");
    }

    // Longer info headers begin with the same 40 bytes; the remainder is passed over to reach the
    // palette.
    body.Skip(info.size - kInfoHeaderSize, "bitmap info header extension");
    std::vector<SkinColor> palette(colors);
    for (SkinColor& c : palette) {
        const uint8_t* quad = body.ReadBytes(4, "bitmap palette");
        // Palette entries are stored as blue, green, red and an unused byte, hence the reversed
        // indices.
        c = SkinColor{quad[2], quad[1], quad[0]};
    }
    body.Skip(pixelOffset - body.Position(), "bitmap gap before the pixels");
    const uint8_t* pixels = body.ReadBytes(static_cast<size_t>(pixelBytes), "bitmap pixels");

    std::vector<uint8_t> indices(static_cast<size_t>(info.width) * height);
    const bool bottomUp = info.height > 0;
    for (int y = 0; y < height; ++y) {
        // Bottom-up files hold the last row first: with height 3, picture row 0 comes from stored
        // row 2. Source rows advance by the padded stride, target rows by the plain width.
        const uint8_t* row = pixels + RowStride(info.width) * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        std::copy(row, row + info.width, indices.begin() + static_cast<ptrdiff_t>(y) * info.width);
    }
    // Moves by the declared file size, so bytes after the pixels are passed too and the next
    // bitmap starts here.
    reader.Skip(fileSize - kFileHeaderSize, "bitmap");
    return SkinPicture(info.width, height, std::move(palette), std::move(indices));
}

void BitmapCodec::Write(const SkinPicture& picture, ByteWriter& writer) {
    const uint32_t colors = static_cast<uint32_t>(picture.Palette().size());
    // Also the size of everything before the pixels: a 5 x 2 picture with 256 colours has its
    // pixels at 1078 and a file size of 1078 + 2 * 8 = 1094.
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + colors * 4;
    const size_t stride = RowStride(picture.Width());
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * picture.Height());
    constexpr int32_t kPixelsPerMetre = 3780;  // 96 dpi

    writer.WriteU8('B');
    writer.WriteU8('M');
    writer.WriteU32(pixelOffset + pixelBytes);
    writer.WriteU32(0);
    writer.WriteU32(pixelOffset);

    writer.WriteU32(kInfoHeaderSize);
    writer.WriteI32(picture.Width());
    writer.WriteI32(picture.Height());
    writer.WriteU16(1);
    writer.WriteU16(8);
    writer.WriteU32(0);
    writer.WriteU32(pixelBytes);
    writer.WriteI32(kPixelsPerMetre);
    writer.WriteI32(kPixelsPerMetre);
    writer.WriteU32(colors);
    writer.WriteU32(colors);
    for (const SkinColor& c : picture.Palette()) {
        const uint8_t quad[4] = {c.b, c.g, c.r, 0};
        writer.WriteBytes(quad, 4);
    }
    const uint8_t padding[3] = {0, 0, 0};
    // A positive height in the header promises bottom-up rows, so the last picture row goes out
    // first.
    for (int y = picture.Height() - 1; y >= 0; --y) {
        writer.WriteBytes(picture.Indices().data() + static_cast<size_t>(y) * picture.Width(),
                          static_cast<size_t>(picture.Width()));
        // The stride exceeds the width by at most three, which the padding array covers; a width
        // divisible by four writes nothing here.
        writer.WriteBytes(padding, stride - static_cast<size_t>(picture.Width()));
    }
}
