/*
 * Appends integers low byte first, so 0x0102 becomes 02 01, whatever the machine's own byte order.
 */
#include "skin/ByteWriter.h"

void ByteWriter::WriteU16(uint16_t value) {
    WriteU8(static_cast<uint8_t>(value));
    WriteU8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::WriteU32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) WriteU8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::WriteText(std::string_view text) {
    WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Changes bytes in place without growing the buffer; at() throws when the offset reaches past what
// was written.
void ByteWriter::PatchU32(size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}
