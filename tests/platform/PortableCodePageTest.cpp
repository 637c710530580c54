// The native build's code page is UTF-8: ANSI text passes through, wide text is code points.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

TEST(PortableCodePage, WideTextRoundTripsEveryEncodedLength) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"A1", L"A1"},
        {"\xC3\xA9", L"\u00E9"},                       // two bytes
        {"\xE5\x95\x86\xE5\x93\x81", L"\u5546\u54C1"},  // three bytes each
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},  // four bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
        std::string reused = "what a longer value left";
        Utf8FromWide(c.wide, reused);
        EXPECT_EQ(reused, c.utf8) << c.utf8;
        EXPECT_EQ(AnsiFromWide(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(AnsiFromUtf8(c.utf8), c.utf8);
        EXPECT_EQ(Utf8FromAnsi(c.utf8), c.utf8);
    }
}

TEST(PortableCodePage, MalformedBytesBecomeReplacementCharacters) {
    const wchar_t r = 0xFFFD;
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"\x80", {r}},                          // a stray continuation byte
        {"\xE5\x95", {r}},                      // cut short at the end
        {"\xE5" "A", {r, L'A'}},                // cut short by ASCII, which survives
        {"\xC0\xAF", {r}},                      // an overlong slash
        {"\xED\xA0\x80", {r}},                  // an encoded surrogate
        {"\xF4\x90\x80\x80", {r}},              // beyond U+10FFFF
        {"\xFF" "B", {r, L'B'}},
    };
    for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << testing::PrintToString(c.utf8);
}

TEST(PortableCodePage, HasNoLeadBytes) {
    for (int b = 0; b < 0x100; ++b) EXPECT_FALSE(IsAnsiLeadByte(static_cast<unsigned char>(b))) << b;
}
