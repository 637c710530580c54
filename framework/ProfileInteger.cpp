/*
 * Reads text as a 32-bit integer without throwing: blanks and one sign are consumed first, then
 * the prefix of what remains picks the hexadecimal or the decimal reader. Both readers store a
 * result only when they succeed, so a failure at any step gives the caller the fallback.
 */
#include "framework/ProfileInteger.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view digits, bool negative, int32_t& out) {
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    // Unsigned negation wraps instead of overflowing: "-$1" gives 0xFFFFFFFF, which is returned as
    // -1.
    if (negative) value = 0u - value;
    out = static_cast<int32_t>(value);
    return true;
}

bool ParseDecimal(std::string_view digits, bool negative, int32_t& out) {
    if (digits.empty()) return false;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Tested after every digit, so a long input cannot overflow the 64-bit value. The extra
        // one lets 2147483648 through for "-2147483648"; without the minus sign the range check
        // below rejects it.
        if (value > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int32_t ParseProfileInteger(std::string_view text, int32_t fallback) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view rest = text.substr(i);
    int32_t value = 0;
    bool ok;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) ok = ParseHex(rest.substr(2), negative, value);
    else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) ok = ParseHex(rest.substr(1), negative, value);
    else ok = ParseDecimal(rest, negative, value);
    return ok ? value : fallback;
}
