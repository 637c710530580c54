#include "platform/CodePage.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
    // The system call rejects a zero length, so empty text returns before it.
    if (text.empty()) return {};
    // The first call measures and the second fills; the explicit length means no terminator is
    // needed or counted.
    int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

void FromWide(UINT codePage, std::wstring_view text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return;
    }
    int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, nullptr);
    out.resize(static_cast<size_t>(n));
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
}

std::string FromWide(UINT codePage, std::wstring_view text) {
    std::string out;
    FromWide(codePage, text, out);
    return out;
}

}  // namespace

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool IsAnsiLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

std::wstring WideFromAnsi(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string AnsiFromWide(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
std::wstring WideFromUtf8(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string Utf8FromWide(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
void Utf8FromWide(std::wstring_view wide, std::string& utf8) { FromWide(CP_UTF8, wide, utf8); }

std::string AnsiFromUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    // With code page 1252, the UTF-8 bytes C3 A9 become U+00E9 and then the single byte E9.
    return AnsiFromWide(WideFromUtf8(utf8));
}

std::string Utf8FromAnsi(std::string_view ansi) {
    if (IsAscii(ansi)) return std::string(ansi);
    return Utf8FromWide(WideFromAnsi(ansi));
}
