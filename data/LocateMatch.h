#pragma once
// The comparison rules of Locate, free of Win32 so they build and are tested natively.
//
// Text is compared byte by byte in one encoding. Letter case is folded for ASCII letters only,
// by hand (the system's case-insensitive compare is several times slower under Wine). In a
// double-byte code page such as 950 (Big5) the second byte of a character may be an ASCII
// letter ("@".."~"), so the fold walks the text character by character and never changes the
// second byte of a double-byte character: the lead-byte table says which bytes start one.
// UTF-8 needs no table: every byte of a multi-byte sequence is 0x80 or above.
#include <array>
#include <optional>
#include <string>
#include <string_view>

// leadBytes[b] is true when byte b starts a double-byte character.
using LeadByteTable = std::array<bool, 256>;

// No double-byte characters (UTF-8, single-byte code pages).
LeadByteTable NoLeadBytes();
// Code page 950: lead bytes 0x81 to 0xFE.
LeadByteTable Big5LeadBytes();

// The text with every ASCII letter that is not the second byte of a double-byte character
// in lower case.
std::string FoldCase(std::string_view text, const LeadByteTable& leadBytes);

// The text rule: with partialKey the value must begin with the key, otherwise equal it; with
// caseInsensitive ASCII letter case is ignored. Every other byte, an apostrophe or an asterisk
// included, is an ordinary character. The key is folded once here, so matching many values
// costs no allocation.
class TextLocateKey {
public:
    TextLocateKey(std::string_view key, bool partialKey, bool caseInsensitive, const LeadByteTable& leadBytes);
    // Inline for the search box's scan over every row (see DataPacket::TextColumn).
    bool Matches(std::string_view value) const {
        const size_t n = key_.size();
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
        return MatchesWithLeadBytes(v, k, n);
    }

private:
    static unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
    bool MatchesWithLeadBytes(const unsigned char* v, const unsigned char* k, size_t n) const;

    std::string key_;
    bool partialKey_;
    bool caseInsensitive_;
    LeadByteTable leadBytes_;
    bool hasLeadBytes_ = false;
};

// The numeric rule's key: a plain decimal number with an optional sign, decimal point and
// exponent, blanks around it allowed. Nothing (the empty text included) is a number otherwise.
std::optional<double> ParseLocateNumber(std::string_view text);
