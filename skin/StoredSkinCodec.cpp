/*
 * Writes a skin as a length, its description and its pictures, and reads it back in that order
 * through a single reader, whose position each step hands to the next.
 */
#include "skin/StoredSkinCodec.h"

#include "platform/Exception.h"

std::vector<uint8_t> StoredSkinCodec::Encode(const SkinContent& content) {
    ByteWriter writer;
    writer.WriteU32(static_cast<uint32_t>(content.description.size()));
    writer.WriteText(content.description);
    content.pictures.Write(writer);
    return writer.Take();
}

SkinContent StoredSkinCodec::Decode(const uint8_t* data, size_t size) {
    ByteReader reader(data, size);
    SkinContent content;
    const uint32_t length = reader.ReadU32("description length");
    const uint8_t* text = reader.ReadBytes(length, "description");
    // The explicit length keeps zero bytes inside the description, which a terminated copy would
    // cut off.
    content.description.assign(reinterpret_cast<const char*>(text), length);
    content.pictures = PictureStream::Read(reader);
    if (reader.Remaining() != 0) {
        throw Exception("Stored skin: " + std::to_string(reader.Remaining()) + " bytes after the pictures");
    }
    return content;
}
