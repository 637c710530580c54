#pragma once
// Conversions between the process's ANSI code page, UTF-16 and UTF-8. The Windows build asks
// the system (CodePage.cpp); the native build's code page is UTF-8 (CodePagePortable.cpp).
#include <string>
#include <string_view>

std::wstring WideFromAnsi(std::string_view ansi);
std::string AnsiFromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The same into utf8, whose room is kept for the next value (a fetch converts many in a row).
void Utf8FromWide(std::wstring_view wide, std::string& utf8);
std::string AnsiFromUtf8(std::string_view utf8);
std::string Utf8FromAnsi(std::string_view ansi);
// True when the text is plain ASCII, which reads the same in every code page we meet.
bool IsAscii(std::string_view text);
// True when `byte` starts a two-byte character in the process's ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);
