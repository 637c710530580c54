// libFuzzer target for the picture stream and the bitmap codec. The first byte picks the reader
// (even: one bitmap file, odd: the whole picture stream). Any bytes either read or fail with
// Exception; what reads is written and read again to the same pictures, and the reader never
// moves past the end of the data.
#include <cstddef>
#include <cstdint>

#include "platform/Exception.h"
#include "skin/BitmapCodec.h"
#include "skin/ByteReader.h"
#include "skin/ByteWriter.h"
#include "skin/PictureStream.h"

namespace {

template <typename Read, typename Write>
void RoundTrip(const uint8_t* data, size_t size, Read read, Write write) {
    ByteReader reader(data, size);
    try {
        auto value = read(reader);
        if (reader.Position() > size) __builtin_trap();
        ByteWriter writer;
        write(value, writer);
        ByteReader again(writer.Bytes().data(), writer.Size());
        if (!(read(again) == value)) __builtin_trap();
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        RoundTrip(
            data + 1, size - 1, [](ByteReader& r) { return PictureStream::Read(r); },
            [](const PictureStream& s, ByteWriter& w) { s.Write(w); });
    else
        RoundTrip(
            data + 1, size - 1, [](ByteReader& r) { return BitmapCodec::Read(r); },
            [](const SkinPicture& p, ByteWriter& w) { BitmapCodec::Write(p, w); });
    return 0;
}
