/*
 * Turns the text values of a skin description into skin types and back. Each parser splits its
 * text into fields, passes the decimal ones through one strict integer reader, checks the ranges
 * and only then builds the result, so a bad value ends in an exception and never in a half-filled
 * struct. The Format overloads write the same spellings without checking ranges.
 */
#include "skin/SkinValues.h"

#include "platform/Exception.h"

#include <cstdio>
#include <vector>

namespace SkinValues {
namespace {

[[noreturn]] void Bad(const char* kind, std::string_view text) {
    throw Exception(std::string("\"") + std::string(text) + "\" is not a " + kind);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Takes blanks around the number and a leading minus, but no plus sign and no blank between sign
// and digits. The limit of nine digits keeps the largest value, 999999999, inside an int, so the
// sum cannot overflow. `out` is written only on success.
bool TryParseInt(std::string_view text, int& out) {
    text = Trim(text);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

// Every field between commas must be a number, so "1,2,,4" and a trailing comma fail on the empty
// field before the count is compared.
std::vector<int> ParseInts(std::string_view text, size_t count, const char* kind) {
    std::vector<int> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        int value = 0;
        if (!TryParseInt(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), value)) {
            Bad(kind, text);
        }
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (values.size() != count) Bad(kind, text);
    return values;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int ParseInt(std::string_view text) {
    int value = 0;
    if (!TryParseInt(text, value)) Bad("number", text);
    return value;
}

SkinRect ParseRect(std::string_view text) {
    auto v = ParseInts(text, 4, "rectangle (x,y,w,h)");
    // Only the size must be positive; a negative x or y passes.
    if (v[2] <= 0 || v[3] <= 0) Bad("rectangle (x,y,w,h) with a positive size", text);
    return SkinRect{v[0], v[1], v[2], v[3]};
}

SkinMargins ParseMargins(std::string_view text) {
    auto v = ParseInts(text, 4, "margin list (left,top,right,bottom)");
    for (int m : v) {
        if (m < 0) Bad("margin list without negative margins", text);
    }
    return SkinMargins{v[0], v[1], v[2], v[3]};
}

// Each pair of digits makes one channel: "#FF8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0.
SkinColor ParseColor(std::string_view text) {
    text = Trim(text);
    if (text.size() != 7 || text[0] != '#') Bad("colour (#RRGGBB)", text);
    int d[6];
    for (int i = 0; i < 6; ++i) {
        d[i] = HexDigit(text[1 + i]);
        if (d[i] < 0) Bad("colour (#RRGGBB)", text);
    }
    return SkinColor{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
                     static_cast<uint8_t>(d[4] * 16 + d[5])};
}

SkinFont ParseFont(std::string_view text) {
    size_t boldComma = text.rfind(',');
    // A comma at position 0 is refused here because boldComma - 1 would wrap round and search the
    // whole text again. For "A,B,14,1" the commas found are at 6 and 3, leaving the face "A,B".
    if (boldComma == std::string_view::npos || boldComma == 0) Bad("font (face,height,bold)", text);
    size_t heightComma = text.rfind(',', boldComma - 1);
    if (heightComma == std::string_view::npos) Bad("font (face,height,bold)", text);
    SkinFont font;
    font.face = std::string(Trim(text.substr(0, heightComma)));
    int height = 0;
    int bold = 0;
    if (font.face.empty() || !TryParseInt(text.substr(heightComma + 1, boldComma - heightComma - 1), height) ||
        !TryParseInt(text.substr(boldComma + 1), bold) || height <= 0 || height > 200 || (bold != 0 && bold != 1)) {
        Bad("font (face,height,bold)", text);
    }
    font.height = height;
    font.bold = bold == 1;
    return font;
}

std::string Format(const SkinRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

std::string Format(const SkinMargins& m) {
    return std::to_string(m.left) + "," + std::to_string(m.top) + "," + std::to_string(m.right) + "," +
           std::to_string(m.bottom);
}

std::string Format(const SkinColor& c) {
    // Room for the hash, six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

std::string Format(const SkinFont& f) {
    return f.face + "," + std::to_string(f.height) + "," + (f.bold ? "1" : "0");
}

}  // namespace SkinValues
