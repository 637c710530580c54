/*
 * Runs ParseProfileInteger over a table of texts with 99 as the fallback, a value no accepted text
 * has, so a 99 means the text was refused.
 */
#include <gtest/gtest.h>

#include "framework/ProfileInteger.h"

TEST(ProfileInteger, DecimalHexAndEverythingElseAsTheFallback) {
    // Hexadecimal digits give the 32-bit pattern, so 0XFFFFFFFF reads as -1, while decimal
    // 2147483648, one past INT32_MAX, is refused.
    const struct { const char* text; int32_t value; } cases[] = {
        {"7", 7}, {"  -1", -1}, {"+12", 12}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"$10", 16}, {"x1F", 31}, {"X1f", 31}, {"0x10", 16}, {"0XFFFFFFFF", -1}, {"-0x10", -16},
        {"", 99}, {"2147483648", 99}, {"12a", 99}, {"1 ", 99}, {"0x123456789", 99}, {"$", 99}, {"--1", 99},
        {"1.5", 99}, {"\"3\"", 99},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInteger(c.text, 99), c.value) << "'" << c.text << "'";
}
