#pragma once
// The plain stored skin ("vandrel.skin"):
//
//   u32  length of the description in bytes (little-endian)
//   ...  the description, INI text
//   ...  the picture stream (see PictureStream), which ends the data
#include "skin/SkinContent.h"

#include <cstdint>
#include <vector>

class StoredSkinCodec {
public:
    static std::vector<uint8_t> Encode(const SkinContent& content);
    // Throws Exception for truncated data, a damaged picture or bytes after the pictures.
    static SkinContent Decode(const uint8_t* data, size_t size);
    static SkinContent Decode(const std::vector<uint8_t>& data) { return Decode(data.data(), data.size()); }
};
