// The code pages of the native build, which runs where every process's multibyte code page is
// UTF-8: ANSI text is UTF-8 text, so the ANSI forms pass text through, and the wide forms
// convert between UTF-8 and code points by hand. Malformed input becomes U+FFFD, as
// MultiByteToWideChar does for it.
#include "platform/CodePage.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point at `text[i]` and advances `i` past it.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    size_t length;
    char32_t value;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) { length = 1; value = lead & 0x1F; smallest = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 2; value = lead & 0x0F; smallest = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 3; value = lead & 0x07; smallest = 0x10000; }
    else return kReplacement;
    for (size_t k = 0; k < length; ++k) {
        if (i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i]))) return kReplacement;
        value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    return value;
}

void EncodeUtf8(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// UTF-8 has no lead bytes in the double-byte sense: no byte of it is half of a character that
// a byte-wise fold could take for ASCII.
bool IsAnsiLeadByte(unsigned char) { return false; }

std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out += static_cast<wchar_t>(DecodeUtf8(utf8, i));
    return out;
}

void Utf8FromWide(std::wstring_view wide, std::string& utf8) {
    utf8.clear();
    utf8.reserve(wide.size());
    for (wchar_t c : wide) EncodeUtf8(static_cast<char32_t>(c), utf8);
}

std::string Utf8FromWide(std::wstring_view wide) {
    std::string out;
    Utf8FromWide(wide, out);
    return out;
}

std::wstring WideFromAnsi(std::string_view ansi) { return WideFromUtf8(ansi); }
std::string AnsiFromWide(std::wstring_view wide) { return Utf8FromWide(wide); }
std::string AnsiFromUtf8(std::string_view utf8) { return std::string(utf8); }
std::string Utf8FromAnsi(std::string_view ansi) { return std::string(ansi); }
