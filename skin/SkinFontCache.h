#pragma once
// The skin's fonts, each created once on first use and kept for the painter's life.
#include "skin/SkinTypes.h"

#include "platform/Win32Handle.h"

#include <map>

class SkinFontCache {
public:
    // Throws Exception when GDI cannot create the font.
    HFONT Get(const SkinFont& font);

private:
    std::map<SkinFont, UniqueFont> fonts_;
};
