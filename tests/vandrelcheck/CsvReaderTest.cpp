// CSV as spreadsheets write it, read in blocks of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "VandrelCheck/CsvReader.h"
#include "platform/Exception.h"

namespace {

// Every record of `text`, each field written as its text, "<>" for no value, read through a
// source that hands out `block` bytes at a time.
std::vector<std::vector<std::string>> ReadAll(const std::string& text, size_t block) {
    size_t at = 0;
    CsvReader reader([&](char* into, size_t size) {
        size_t n = std::min({size, block, text.size() - at});
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    });
    std::vector<std::vector<std::string>> records;
    std::vector<CsvField> fields;
    while (reader.Next(fields)) {
        std::vector<std::string> record;
        for (const CsvField& f : fields) record.push_back(f.text.empty() && !f.quoted ? "<>" : f.text);
        records.push_back(record);
    }
    return records;
}

using Records = std::vector<std::vector<std::string>>;

}  // namespace

TEST(CsvReader, ReadsQuotingLineEndsAndNoValueAlikeInAnyBlockSize) {
    const struct { const char* text; Records expected; } cases[] = {
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},                            // LF only, no final line end
        {"\xEF\xBB\xBFPROD_ID\nA1\n", {{"PROD_ID"}, {"A1"}}},              // byte-order mark skipped
        {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},       // separator and quotes inside quotes
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},               // a line break inside quotes
        {",\"\",\n", {{"<>", "", "<>"}}},                                  // empty: no value; "": empty text
        {"統一,\"茶\"\n", {{"統一", "茶"}}},                                // UTF-8 passes unchanged
    };
    for (const auto& c : cases) {
        for (size_t block : {size_t(1), size_t(2), size_t(7), size_t(1 << 16)}) {
            SCOPED_TRACE(std::string(c.text) + " in blocks of " + std::to_string(block));
            EXPECT_EQ(ReadAll(c.text, block), c.expected);
        }
    }
}

TEST(CsvReader, CountsTheLineEachRecordBeginsOn) {
    std::string text = "h\n\"a\nb\"\nc\n";
    size_t at = 0;
    CsvReader reader([&](char* into, size_t size) {
        size_t n = std::min(size, text.size() - at);
        std::memcpy(into, text.data() + at, n);
        at += n;
        return n;
    });
    std::vector<CsvField> fields;
    std::vector<int> lines;
    while (reader.Next(fields)) lines.push_back(reader.Line());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 4}));
}

TEST(CsvReader, RefusesAQuoteNeverClosedOrFollowedByText) {
    for (const char* text : {"a\n\"open,b\n", "a\n\"x\"y,b\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadAll(text, 3), Exception);
    }
}
