#pragma once
// The skin's pictures are stored as complete Windows bitmap files ("BM" file header, 40-byte
// info header, palette, pixel rows padded to four bytes), one after another. A file header's
// size says where the next picture starts, so a stream of them needs no other framing.
// Only 8 bits per pixel, uncompressed, is read; rows may be bottom-up or top-down.
#include "skin/ByteReader.h"
#include "skin/ByteWriter.h"
#include "skin/SkinPicture.h"

class BitmapCodec {
public:
    // Largest width or height accepted: far beyond any skin atlas, small enough that a damaged
    // header cannot ask for a huge allocation.
    static constexpr int kMaxSide = 4096;

    // Reads one bitmap file and moves past it (by its file size). Throws Exception with the
    // reason for a damaged or unsupported bitmap.
    static SkinPicture Read(ByteReader& reader);
    // Writes bottom-up rows and the picture's whole palette.
    static void Write(const SkinPicture& picture, ByteWriter& writer);
};
