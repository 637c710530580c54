#pragma once
// The skin's pictures as one byte stream:
//
//   three slots, in this order: main picture, inactive picture, mask
//     u8   1 = empty slot, 0 = one bitmap file follows
//     ...  the bitmap file (see BitmapCodec)
//   u32  count of further pictures (little-endian)
//   ...  that many bitmap files
//
// Picture index 0 in the skin description is the main picture; 1..count are the further
// pictures in stream order.
#include "skin/ByteReader.h"
#include "skin/ByteWriter.h"
#include "skin/SkinPicture.h"

#include <optional>
#include <vector>

struct PictureStream {
    // More further pictures than any skin needs; a damaged count fails before allocating.
    static constexpr uint32_t kMaxPictures = 256;

    std::optional<SkinPicture> main;
    std::optional<SkinPicture> inactive;
    std::optional<SkinPicture> mask;
    std::vector<SkinPicture> pictures;

    static PictureStream Read(ByteReader& reader);
    void Write(ByteWriter& writer) const;
    bool operator==(const PictureStream& o) const {
        return main == o.main && inactive == o.inactive && mask == o.mask && pictures == o.pictures;
    }
};
