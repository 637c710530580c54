// libFuzzer target for the settings file's integer rules. For any text the result does not
// depend on the fallback unless it is the fallback (the text is no integer); and every 32-bit
// value taken from the input reads back from its decimal text, with blanks and a sign before
// it, and from its hexadecimal pattern in each of the five forms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/ProfileInteger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int32_t a = ParseProfileInteger(text, 7), b = ParseProfileInteger(text, -9);
    if (a != b && (a != 7 || b != -9)) __builtin_trap();

    if (size < 4) return 0;
    uint32_t bits;
    std::memcpy(&bits, data, 4);
    const auto value = static_cast<int32_t>(bits);
    const int32_t fallback = value == 0 ? 1 : ~value;
    const std::string decimal = std::to_string(value);
    for (const std::string& form : {decimal, " \t" + decimal, value >= 0 ? "+" + decimal : decimal})
        if (ParseProfileInteger(form, fallback) != value) __builtin_trap();
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(bits));
    for (const char* prefix : {"$", "x", "X", "0x", "0X"})
        if (ParseProfileInteger(std::string(prefix) + hex, fallback) != value) __builtin_trap();
    return 0;
}
