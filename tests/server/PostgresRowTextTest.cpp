// A row's record text as PostgreSQL writes it, read back into the packet's values: quoting and
// escapes, nulls against empty texts, numbers and their words, and texts that are no record of
// the columns refused rather than read wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/odbc/PostgresRowText.h"
#include "server/packet/PacketWriter.h"

namespace {

// Columns: a text, an Integer, a Float.
struct Columns {
    std::vector<PacketColumn> columns;
    std::vector<ColumnPlan> plans;
    Columns() : columns(3), plans(3) {
        const FieldType types[] = {FieldType::String, FieldType::Integer, FieldType::Float};
        for (size_t c = 0; c < 3; ++c) {
            columns[c].name = "C" + std::to_string(c);
            columns[c].type = types[c];
            columns[c].size = 20;
            plans[c].SetType(types[c]);
        }
    }
};

DataPacket Read(const std::vector<std::string>& records) {
    Columns c;
    PacketWriter writer(c.columns);
    std::string scratch;
    for (size_t r = 0; r < records.size(); ++r)
        PostgresRowText::AddRecord(records[r], c.plans, c.columns, writer, r, scratch);
    return DataPacket::Decode(writer.Finish());
}

TEST(PostgresRowText, RecordsGiveTheirValues) {
    const DataPacket p = Read({"(plain,1,2.5)", "(\"\",,)", "(,-2147483648,NaN)", "(\"a,b(c) \"\"d\"\" \\\\e\",7,-Infinity)",
                               "(\"\xE4\xB9\x96\\\\|\",0,1e-310)", "(NULL,2147483647,-0)"});
    ASSERT_EQ(p.RowCount(), 6u);
    EXPECT_EQ(p.Text(0, 0), "plain");
    EXPECT_EQ(p.Integer(0, 1), 1);
    EXPECT_EQ(p.Float(0, 2), 2.5);
    EXPECT_FALSE(p.IsNull(1, 0));  // "" is an empty text, nothing a null
    EXPECT_EQ(p.Text(1, 0), "");
    EXPECT_TRUE(p.IsNull(1, 1));
    EXPECT_TRUE(p.IsNull(1, 2));
    EXPECT_TRUE(p.IsNull(2, 0));
    EXPECT_EQ(p.Integer(2, 1), -2147483647 - 1);
    EXPECT_TRUE(std::isnan(p.Float(2, 2)));
    EXPECT_EQ(p.Text(3, 0), "a,b(c) \"d\" \\e");
    EXPECT_EQ(p.Float(3, 2), -INFINITY);
    EXPECT_EQ(p.Text(4, 0), "\xE4\xB9\x96\\|");
    EXPECT_EQ(p.Float(4, 2), 1e-310);
    EXPECT_EQ(p.Text(5, 0), "NULL");  // the word, quoted or not, is a text
    EXPECT_TRUE(std::signbit(p.Float(5, 2)));
}

TEST(PostgresRowText, TextsThatAreNoRecordOfTheColumnsAreRefused) {
    for (const char* record : {"", "plain,1,2", "(plain,1)", "(plain,1,2,3)", "(\"open,1,2)", "(a,1x,2)", "(a,1,2)x",
                               "(a,99999999999,2)", "(a,1,two)", "(a,\"1\"2,3)"})
        EXPECT_THROW(Read({record}), Exception) << record;
}

TEST(PostgresRowText, ARecordIsBoundedOnlyWhereEveryTextDeclaresItsWidth) {
    Columns c;
    EXPECT_EQ(PostgresRowText::MostUnits(c.columns, c.plans), 2u + (4 * 20 + 3) + 2 * 40);
    c.plans[0].widthFromValues = true;
    EXPECT_EQ(PostgresRowText::MostUnits(c.columns, c.plans), std::nullopt);
}

}  // namespace
