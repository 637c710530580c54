/*
 * Writes doubles and parses whole numbers for the fields, each with its own check that no value is
 * silently altered.
 */
#include "data/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FormatFloatText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[40];
    // 0.1 already reads back at 15 digits, one third needs 16, and 17 are enough for any finite
    // double.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    // C writes "1e+20" and "1.5e-07"; we write "1E20" and "1.5E-7".
    std::string text(buffer);
    size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    // atoi drops the plus sign and leading zeros: "+20" gives 20, "-07" gives -7.
    int exponent = std::atoi(text.c_str() + e + 1);
    return mantissa + "E" + std::to_string(exponent);
}

std::optional<int32_t> ParseIntegerText(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    if (begin == end) return std::nullopt;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets 2147483648 through because "-2147483648" is valid; the sign is applied later.
        // Stopping here also keeps long digit strings from overflowing 64 bits.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
}
