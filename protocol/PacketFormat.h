#pragma once
// The data packet: the versioned binary format that carries a query result from the application
// server to the client data sets. Both sides read this one description.
//
// Wire format, version 1. Every integer is little-endian; a "text" is a u32 byte count followed
// by that many bytes of UTF-8.
//
//   header (24 bytes)
//     0   4  magic "VDPK"
//     4   2  u16 format version (1)
//     6   2  u16 flags (0; every other value is refused)
//     8   4  u32 length of the whole packet in bytes, header included
//    12   4  u32 column count
//    16   4  u32 row count (0 when there are no columns)
//    20   4  u32 parameter count
//   column descriptors, one per column
//     u8 field type (FieldType), u8 flags (bit 0: required; other bits 0), i32 size (>= 0),
//     text name, text display label
//   parameters, one per parameter (names unique)
//     text name, i32 value
//   column blocks, one per column in column order
//     null bitmap: (rows + 7) / 8 bytes; bit (row % 8) of byte (row / 8) set = the value is null;
//                  the bits past the last row are 0
//     text columns:    u32 offsets[rows + 1], offsets[0] = 0, never decreasing, equal for a null
//                      value; then offsets[rows] bytes of UTF-8, value i being the bytes from
//                      offsets[i] to offsets[i + 1]
//     float columns:   rows IEEE-754 doubles (0 for null)
//     integer columns: rows i32 values (0 for null)
//   nothing after the last block
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/FieldType.h"

namespace PacketFormat {

constexpr uint8_t kMagic[4] = {'V', 'D', 'P', 'K'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr uint8_t kRequiredFlag = 0x01;  // of a column descriptor's flags

}  // namespace PacketFormat

struct PacketColumn {
    std::string name;          // UTF-8
    FieldType type = FieldType::String;
    int32_t size = 0;          // width of a text column; 0 for numbers
    bool required = false;
    std::string displayLabel;  // UTF-8; empty where the server knows none
};

struct PacketParam {
    std::string name;
    int32_t value = 0;
};

// The parameter that tells a client not to send the reset request when it closes.
constexpr const char* kNoResetCallParam = "NO_RESET_CALL";

// How a column's values lie in its block: text, doubles or 32-bit integers.
enum class ValueFamily : uint8_t { Text, Float, Integer };

inline ValueFamily FamilyOf(FieldType type) {
    if (IsFloatType(type)) return ValueFamily::Float;
    if (IsIntegerType(type)) return ValueFamily::Integer;
    return ValueFamily::Text;
}

// The family as the messages of a misused writer or reader name it.
inline const char* FamilyWord(ValueFamily family) {
    switch (family) {
        case ValueFamily::Text: return "text";
        case ValueFamily::Float: return "a floating-point number";
        case ValueFamily::Integer: return "an integer";
    }
    return "?";
}
