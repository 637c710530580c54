// The locate rules: text prefix and case, literal characters, double-byte text, numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/LocateMatch.h"
#include "data/NumberText.h"

namespace {

struct TextCase {
    const char* value;
    const char* key;
    bool partial;
    bool caseless;
    bool matches;
};

TEST(LocateMatch, TextRules) {
    const TextCase cases[] = {
        {"A100", "a", true, true, true},
        {"AB20", "ab", true, true, true},
        {"ab30", "AB", true, true, true},
        {"AB20", "abc", true, true, false},
        {"AB20", "ab", true, false, false},   // case counts without loCaseInsensitive
        {"AB20", "AB", false, true, false},   // the whole value without loPartialKey
        {"AB20", "ab20", false, true, true},
        {"", "", true, true, true},
        {"A100", "", true, false, true},
        {"O'Neil", "o'n", true, true, true},  // an apostrophe is an ordinary character
        {"ONeil", "o'", true, true, false},
        {"A*B", "a*", true, true, true},      // so is an asterisk: no wildcard
        {"AXB", "a*", true, true, false},
        {"A*B", "*", true, true, false},
        {"[a]", "[A]", false, true, true},
        {"@", "`", true, true, false},        // neighbours of the letters are not letters
    };
    for (const TextCase& c : cases) {
        TextLocateKey key(c.key, c.partial, c.caseless, NoLeadBytes());
        EXPECT_EQ(key.Matches(c.value), c.matches) << "value '" << c.value << "' key '" << c.key << "'";
    }
}

// In Big5 the second byte of a character may be an ASCII letter: 乙 is A4 41 ("A"), 兀 is A4 61
// ("a"). Folding that byte would make 乙 read as 兀.
TEST(LocateMatch, DoubleByteSecondByteIsNeverFolded) {
    const std::string yi = "\xA4\x41";  // 乙
    const std::string wu = "\xA4\x61";  // 兀
    const LeadByteTable big5 = Big5LeadBytes();

    EXPECT_EQ(FoldCase(yi + "XY", big5), yi + "xy");
    EXPECT_EQ(FoldCase("AB" + yi, big5), "ab" + yi);

    auto firstMatch = [&](const std::vector<std::string>& rows, const std::string& text) {
        TextLocateKey key(text, true, true, big5);
        for (size_t i = 0; i < rows.size(); ++i)
            if (key.Matches(rows[i])) return static_cast<int>(i);
        return -1;
    };
    // Each character is looked for after the other one, so a fold of either the key's or the
    // value's second byte finds the wrong row.
    const std::vector<std::string> wuFirst = {wu + "1", yi + "Z"};
    const std::vector<std::string> yiFirst = {yi + "Z", wu + "1"};
    EXPECT_EQ(firstMatch(wuFirst, yi), 1);
    EXPECT_EQ(firstMatch(wuFirst, yi + "z"), 1);
    EXPECT_EQ(firstMatch(yiFirst, wu), 1);
    EXPECT_EQ(firstMatch(yiFirst, wu + "1"), 1);
    EXPECT_EQ(firstMatch(yiFirst, yi + "z"), 0);
    EXPECT_EQ(firstMatch(yiFirst, wu + "2"), -1);
    // A lead byte at the very end of a value must not read past it.
    EXPECT_FALSE(TextLocateKey(yi, true, true, big5).Matches("\xA4"));
}

TEST(LocateMatch, NumberKeys) {
    struct NumberCase {
        const char* text;
        bool valid;
        double value;
    };
    const NumberCase cases[] = {
        {"1", true, 1},      {"12", true, 12},    {"-3", true, -3},     {"+2.5", true, 2.5},
        {" 7 ", true, 7},    {".5", true, 0.5},   {"1e3", true, 1000},  {"", false, 0},
        {"-", false, 0},     {"+", false, 0},     {"abc", false, 0},    {"1a", false, 0},
        {"1 2", false, 0},   {"1e", false, 0},    {".", false, 0},      {"0x10", false, 0},
    };
    for (const NumberCase& c : cases) {
        std::optional<double> parsed = ParseLocateNumber(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << "'" << c.text << "'";
        if (parsed && c.valid) {
            EXPECT_EQ(*parsed, c.value) << "'" << c.text << "'";
        }
    }
}

TEST(NumberText, GeneralFormatAndIntegers) {
    const std::pair<double, const char*> floats[] = {
        {12.5, "12.5"}, {3, "3"}, {0.1, "0.1"}, {-0.25, "-0.25"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
        {0.30000000000000004, "0.30000000000000004"}, {123456.789, "123456.789"},
    };
    for (const auto& [value, text] : floats) EXPECT_EQ(FormatFloatText(value), text);

    EXPECT_EQ(ParseIntegerText("42"), 42);
    EXPECT_EQ(ParseIntegerText("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseIntegerText("2147483648"), std::nullopt);
    EXPECT_EQ(ParseIntegerText("1.5"), std::nullopt);
    EXPECT_EQ(ParseIntegerText(""), std::nullopt);
    EXPECT_EQ(ParseIntegerText("-"), std::nullopt);
}

}  // namespace
