#pragma once
// The compressed stored skin ("vandrel.skinz"): one zlib stream that inflates to
//
//   u32  version, 1 (little-endian); data with another version is not loaded
//   ...  the picture stream (see PictureStream), byte for byte as in the plain form
//   ...  the description, INI text, up to the end
#include "skin/SkinContent.h"

#include <cstdint>
#include <vector>

class CompressedSkinCodec {
public:
    static constexpr uint32_t kVersion = 1;
    // Inflating stops with a failure beyond this size, so a tiny damaged or hostile stream
    // cannot make the dialog allocate without bound. Our skin inflates to a few hundred KB.
    static constexpr size_t kMaxInflatedSize = 16u << 20;

    static std::vector<uint8_t> Encode(const SkinContent& content);
    // Throws Exception for damaged zlib data, an oversized or truncated stream, another
    // version, or a damaged picture stream.
    static SkinContent Decode(const uint8_t* data, size_t size);
    static SkinContent Decode(const std::vector<uint8_t>& data) { return Decode(data.data(), data.size()); }

    // The inflated bytes, for tests that build damaged payloads.
    static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& payload);
    static std::vector<uint8_t> Inflate(const uint8_t* data, size_t size);
};
