#include "data/LocateMatch.h"

#include <cstdlib>

namespace {

inline unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LeadByteTable NoLeadBytes() {
    LeadByteTable table{};
    return table;
}

LeadByteTable Big5LeadBytes() {
    LeadByteTable table{};
    for (int b = 0x81; b <= 0xFE; ++b) table[b] = true;
    return table;
}

std::string FoldCase(std::string_view text, const LeadByteTable& leadBytes) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (leadBytes[c]) {
            ++i;  // the second byte of this character stays as it is
            continue;
        }
        out[i] = static_cast<char>(LowerAscii(c));
    }
    return out;
}

TextLocateKey::TextLocateKey(std::string_view key, bool partialKey, bool caseInsensitive,
                             const LeadByteTable& leadBytes)
    : key_(caseInsensitive ? FoldCase(key, leadBytes) : std::string(key)),
      partialKey_(partialKey),
      caseInsensitive_(caseInsensitive),
      leadBytes_(leadBytes) {}

bool TextLocateKey::Matches(std::string_view value) const {
    const size_t n = key_.size();
    if (partialKey_ ? value.size() < n : value.size() != n) return false;
    if (!caseInsensitive_) return value.compare(0, n, key_) == 0;
    // The key is folded already; fold the value as it is read. As long as the bytes agree, both
    // texts have their character boundaries in the same places.
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (leadBytes_[c]) {
            if (c != static_cast<unsigned char>(key_[i])) return false;
            if (++i < n && value[i] != key_[i]) return false;
            continue;
        }
        if (LowerAscii(c) != static_cast<unsigned char>(key_[i])) return false;
    }
    return true;
}

std::optional<double> ParseLocateNumber(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    std::string number(text.substr(begin, end - begin));
    size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    size_t digits = 0;
    while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < number.size() && IsDigit(number[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != number.size()) return std::nullopt;
    return std::strtod(number.c_str(), nullptr);
}
