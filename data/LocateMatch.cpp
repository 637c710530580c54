#include "data/LocateMatch.h"

#include <cstdlib>

namespace {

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
        out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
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

bool TextLocateKey::MatchesWithLeadBytes(const unsigned char* v, const unsigned char* k, size_t n) const {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = v[i];
        if (leadBytes_[c]) {
            if (c != k[i]) return false;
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
