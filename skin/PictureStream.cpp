/*
 * Reads and writes the picture stream in one fixed order: three optional slots, a count, then that
 * many bitmaps. The format has no tags, so Read and Write must change together or the fields shift
 * against each other.
 */
#include "skin/PictureStream.h"

#include "skin/BitmapCodec.h"

#include "platform/Exception.h"

namespace {

constexpr uint8_t kSlotEmpty = 1;
constexpr uint8_t kSlotFilled = 0;
// Comes to 62 bytes, the least one picture can take up in the stream.
constexpr size_t kSmallestBitmap = 14 + 40 + 4 + 4;  // headers, one colour, one padded row

std::optional<SkinPicture> ReadSlot(ByteReader& reader, const char* slotName) {
    const uint8_t flag = reader.ReadU8(slotName);
    if (flag == kSlotEmpty) return std::nullopt;
    // Another value usually means the reader is out of step with the data, so it stops here before
    // a bitmap is decoded from the wrong place.
    if (flag != kSlotFilled) {
        throw Exception(std::string("Skin picture stream: ") + slotName + " flag is " +
                        std::to_string(flag) + ", not 0 (picture) or 1 (empty)");
    }
    return BitmapCodec::Read(reader);
}

void WriteSlot(const std::optional<SkinPicture>& slot, ByteWriter& writer) {
    writer.WriteU8(slot ? kSlotFilled : kSlotEmpty);
    if (slot) BitmapCodec::Write(*slot, writer);
}

}  // namespace

PictureStream PictureStream::Read(ByteReader& reader) {
    PictureStream stream;
    stream.main = ReadSlot(reader, "main picture slot");
    stream.inactive = ReadSlot(reader, "inactive picture slot");
    stream.mask = ReadSlot(reader, "mask slot");
    const uint32_t count = reader.ReadU32("picture count");
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 620
    // bytes left, 10 pictures pass and 11 throw before anything is reserved.
    if (count > kMaxPictures || count > reader.Remaining() / kSmallestBitmap) {
        throw Exception("Skin picture stream: a count of " + std::to_string(count) +
                        " pictures does not fit the " + std::to_string(reader.Remaining()) + " bytes left");
    }
    stream.pictures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) stream.pictures.push_back(BitmapCodec::Read(reader));
    return stream;
}

void PictureStream::Write(ByteWriter& writer) const {
    WriteSlot(main, writer);
    WriteSlot(inactive, writer);
    WriteSlot(mask, writer);
    writer.WriteU32(static_cast<uint32_t>(pictures.size()));
    for (const SkinPicture& picture : pictures) BitmapCodec::Write(picture, writer);
}
