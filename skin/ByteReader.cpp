/*
 * Implements the checked reads: the integer readers go through ReadBytes, which calls Require
 * before it moves the position.
 */
#include "skin/ByteReader.h"

#include "platform/Exception.h"

void ByteReader::Require(size_t count, const char* what) const {
    // Compares with what is left instead of adding to pos_, as a huge count could overflow the
    // sum.
    if (count > Remaining()) {
        throw Exception(std::string("Skin data ends early: ") + what + " needs " +
                        std::to_string(count) + " bytes at offset " + std::to_string(pos_) +
                        ", " + std::to_string(Remaining()) + " left");
    }
}

// The pointer refers to the underlying data, with no copy made, so it is valid only as long as
// that buffer. A failed read leaves the position unchanged.
const uint8_t* ByteReader::ReadBytes(size_t count, const char* what) {
    Require(count, what);
    const uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
}

uint8_t ByteReader::ReadU8(const char* what) { return *ReadBytes(1, what); }

uint16_t ByteReader::ReadU16(const char* what) {
    const uint8_t* p = ReadBytes(2, what);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::ReadU32(const char* what) {
    const uint8_t* p = ReadBytes(4, what);
    // Widened before shifting, because a byte promoted to int could shift into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
