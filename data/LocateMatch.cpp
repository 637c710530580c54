/*
 * Matches values against a search key and parses numeric keys. TextLocateKey folds its key once
 * with FoldCase, and Matches folds the value's bytes while comparing. Both must step over
 * double-byte characters by the same lead-byte table, or a second byte that looks like a letter
 * would be changed on one side only. ParseLocateNumber checks the syntax by hand and leaves just
 * the conversion to strtod.
 */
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
        // With the Big5 table the bytes 0xA4 0x41 stay as they are, though 0x41 alone is "A" and
        // would become "a". A lead byte at the very end simply ends the loop.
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
      leadBytes_(leadBytes) {
    for (bool lead : leadBytes_) hasLeadBytes_ = hasLeadBytes_ || lead;
}

bool TextLocateKey::Matches(std::string_view value) const {
    const size_t n = key_.size();
    // Also guarantees the loops below n readable bytes in the value. An empty partial key matches
    // every value.
    if (partialKey_ ? value.size() < n : value.size() != n) return false;
    if (!caseInsensitive_) return value.compare(0, n, key_) == 0;
    const unsigned char* v = reinterpret_cast<const unsigned char*>(value.data());
    const unsigned char* k = reinterpret_cast<const unsigned char*>(key_.data());
    // The key is folded already; the value is folded as it is read, and only where a byte
    // differs. As long as the bytes agree, both texts have their character boundaries in the
    // same places.
    if (!hasLeadBytes_) {
        for (size_t i = 0; i < n; ++i)
            if (v[i] != k[i] && LowerAscii(v[i]) != k[i]) return false;
        return true;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = v[i];
        if (leadBytes_[c]) {
            if (c != k[i]) return false;
            // The key may end on a lead byte, so the index is checked again before the second byte
            // is read.
            if (++i < n && v[i] != k[i]) return false;
            continue;
        }
        if (c != k[i] && LowerAscii(c) != k[i]) return false;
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
    // Digits on both sides of the point are counted together: "5." and ".5" pass, "." and "-" do
    // not.
    if (digits == 0) return std::nullopt;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < number.size() && IsDigit(number[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // Refuses leftovers such as "12a", and "0x10", which strtod would take as hexadecimal.
    if (i != number.size()) return std::nullopt;
    return std::strtod(number.c_str(), nullptr);
}
