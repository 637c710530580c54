#pragma once
// Numbers as fields write and read them, free of Win32.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The general format: the shortest text that reads back as the same double, in plain decimal
// form ("12.5", "3", "0.1", "-0.25") or with an exponent for very large and very small values
// ("1E20", "1.5E-7").
std::string FormatFloatText(double value);
// A whole number with an optional sign, blanks around it allowed, within 32 bits.
std::optional<int32_t> ParseIntegerText(std::string_view text);
