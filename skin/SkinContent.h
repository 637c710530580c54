#pragma once
// What both stored forms of a skin carry: the skin description (INI text, CR LF line ends, in
// the process's code page) and the picture stream.
#include "skin/PictureStream.h"

#include <string>

struct SkinContent {
    std::string description;
    PictureStream pictures;

    bool operator==(const SkinContent& o) const { return description == o.description && pictures == o.pictures; }
};
