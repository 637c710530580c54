// The column typing both backends share: which values a column's type takes, the failure of one
// that it does not, and widths taken from the values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/packet/ColumnPlan.h"
#include "server/packet/PacketWriter.h"

namespace {

struct RangeCase {
    FieldType type;
    ColumnPlan::Kind kind;
    int64_t lowest, highest;  // the values just inside; one past each is out
};

TEST(ColumnPlan, EachTypeReadsItsKindAndTakesTheIntegersOfItsRange) {
    const int64_t min32 = INT32_MIN, max32 = INT32_MAX;
    const RangeCase cases[] = {
        {FieldType::SmallInt, ColumnPlan::Whole, -32768, 32767},
        {FieldType::Word, ColumnPlan::Whole, 0, 65535},
        {FieldType::Integer, ColumnPlan::Whole, min32, max32},
        {FieldType::AutoInc, ColumnPlan::Whole, min32, max32},
        {FieldType::Float, ColumnPlan::Real, min32, max32},
        {FieldType::Currency, ColumnPlan::Real, min32, max32},
        {FieldType::String, ColumnPlan::Text, min32, max32},
        {FieldType::Guid, ColumnPlan::Text, min32, max32},
    };
    for (const RangeCase& c : cases) {
        ColumnPlan plan;
        plan.SetType(FieldType::SmallInt);  // a range set before is replaced
        plan.SetType(c.type);
        SCOPED_TRACE(FieldTypeName(c.type));
        EXPECT_EQ(plan.type, c.type);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_TRUE(plan.Fits(c.lowest));
        EXPECT_TRUE(plan.Fits(c.highest));
        EXPECT_FALSE(plan.Fits(c.lowest - 1));
        EXPECT_FALSE(plan.Fits(c.highest + 1));
    }
}

TEST(ColumnPlan, AValueOutOfRangeNamesItsColumnTypeValueAndRowFromOne) {
    PacketColumn column;
    column.name = "SAFE_DAY";
    column.type = FieldType::SmallInt;
    try {
        ColumnPlan::ThrowOutOfRange(column, 40000, 6);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Column 'SAFE_DAY' (SmallInt): the value 40000 in row 7 is out of its range");
    }
}

TEST(ColumnPlan, WidthsFromValuesAreTheLongestValueAtLeastOneAndOnlyWhereAsked) {
    std::vector<PacketColumn> columns(4);
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].name = "C" + std::to_string(i);
        columns[i].size = 7;  // as declared
    }
    std::vector<ColumnPlan> plans(4);
    plans[0].widthFromValues = true;  // texts up to 12 bytes
    plans[0].SawText(5);
    plans[0].SawText(12);
    plans[0].SawText(3);
    plans[1].widthFromValues = true;  // nothing but nulls or empty texts
    plans[2].fromValues = true;       // typed by values, and none came
    plans[2].decided = false;
    plans[3].SawText(30);             // a declared width stays
    PacketWriter writer(columns);
    ColumnPlan::SetWidthsFromValues(plans, writer);
    DataPacket packet = DataPacket::Decode(writer.Finish());
    EXPECT_EQ(packet.Columns()[0].size, 12);
    EXPECT_EQ(packet.Columns()[1].size, 1);
    EXPECT_EQ(packet.Columns()[2].size, 1);
    EXPECT_EQ(packet.Columns()[3].size, 7);
}

}  // namespace
