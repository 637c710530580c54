#pragma once
// How the settings file's integers are read: optional leading blanks, an optional sign, then
// decimal digits within the 32-bit signed range, or up to eight hexadecimal digits after "$",
// "x", "X", "0x" or "0X" (a 32-bit pattern). An empty value, any other character or a longer
// number reads as `fallback`. Platform-free.
#include <cstdint>
#include <string_view>

int32_t ParseProfileInteger(std::string_view text, int32_t fallback);
