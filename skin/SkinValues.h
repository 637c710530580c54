#pragma once
// How the skin description spells its values, both ways:
//   rectangle  "x,y,w,h"            margins "left,top,right,bottom"
//   colour     "#RRGGBB"            font    "face,height,bold"  (bold 0 or 1; the face may
//   integer    decimal                                          hold commas, the last two
//                                                               fields are read from the right)
// Parsers throw Exception with the text that failed; callers add where it stood.
#include "skin/SkinTypes.h"

#include <string>
#include <string_view>

namespace SkinValues {

int ParseInt(std::string_view text);
SkinRect ParseRect(std::string_view text);
SkinMargins ParseMargins(std::string_view text);
SkinColor ParseColor(std::string_view text);
SkinFont ParseFont(std::string_view text);

std::string Format(const SkinRect& r);
std::string Format(const SkinMargins& m);
std::string Format(const SkinColor& c);
std::string Format(const SkinFont& f);

}  // namespace SkinValues
