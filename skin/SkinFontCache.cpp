#include "skin/SkinFontCache.h"

#include "platform/Exception.h"

#include <cstring>

HFONT SkinFontCache::Get(const SkinFont& font) {
    auto found = fonts_.find(font);
    if (found != fonts_.end()) return found->second.get();
    LOGFONTA lf{};
    lf.lfHeight = -font.height;  // the skin gives the character height, not the cell height
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    // The default character set lets GDI pick a face that has the code page's glyphs when the
    // named one is not installed (Wine falls back to its CJK font).
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::strncpy(lf.lfFaceName, font.face.c_str(), LF_FACESIZE - 1);
    UniqueFont handle(::CreateFontIndirectA(&lf));
    if (!handle) throw Exception("Cannot create the skin font \"" + font.face + "\"");
    HFONT result = handle.get();
    fonts_.emplace(font, std::move(handle));
    return result;
}
