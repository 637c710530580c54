// The data packet codec: what goes in comes out exactly, and damaged input fails clearly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/packet/PacketWriter.h"

namespace {

PacketColumn Column(std::string name, FieldType type, int32_t size = 0, bool required = false,
                    std::string label = {}) {
    PacketColumn c;
    c.name = std::move(name);
    c.type = type;
    c.size = size;
    c.required = required;
    c.displayLabel = std::move(label);
    return c;
}

// The bit pattern of a double. Comparing with == would fail for NaN, which differs from itself,
// and would not tell -0.0 from 0.0.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

// Gives the message of a refused packet, or "(decoded)" if it was accepted. Only Exception is
// caught, so another kind of exception escapes and fails the test.
std::string DecodeError(const std::vector<uint8_t>& bytes) {
    try {
        DataPacket::Decode(bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(decoded)";
}

std::string WriterError(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no error)";
}

// Three columns, one parameter, three rows (the middle one all null).
std::vector<uint8_t> SmallPacket() {
    PacketWriter w({Column("ID", FieldType::String, 20, true, "編號"), Column("N", FieldType::Integer),
                    Column("F", FieldType::Float)});
    w.SetParam(kNoResetCallParam, 1);
    // The ID texts take two, zero and three bytes, so the column's offsets are 0, 2, 2, 5. The
    // three-byte character gives the damage tests a value that can be cut in the middle.
    w.BeginRow(); w.AddText("A1"); w.AddInteger(1); w.AddFloat(1.5);
    w.BeginRow(); w.AddNull(); w.AddNull(); w.AddNull();
    w.BeginRow(); w.AddText("中"); w.AddInteger(3); w.AddFloat(2.5);
    return w.Finish();
}

// Where the parts of SmallPacket lie (checked by the layout test below).
constexpr size_t kHeader = 24, kDesc1 = 24, kDesc2 = 46, kDesc3 = 61, kParam = 76;
// The descriptors take 22, 15 and 15 bytes after the 24 of the header, and the parameter 4 + 13 +
// 4 = 21, so the values start at 97. ID then holds 1 byte of null bits, four 4-byte offsets and 5
// bytes of text; N holds 1 + 3 * 4 bytes and F 1 + 3 * 8, which ends at 157. A change to
// SmallPacket moves these numbers.
constexpr size_t kIdNulls = 97, kIdOffsets = 98, kIdText = 114, kNNulls = 119, kNValues = 120;
constexpr size_t kFNulls = 132, kFValues = 133, kTotal = 157;

// Writes the number lowest byte first, as the packet stores it: 158 becomes 9E 00 00 00. The four
// bytes must lie inside the vector.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(PacketCodec, FieldTypeNames) {
    EXPECT_STREQ(FieldTypeName(FieldType::String), "String");
    EXPECT_STREQ(FieldTypeName(FieldType::FixedChar), "FixedChar");
    EXPECT_STREQ(FieldTypeName(FieldType::Guid), "Guid");
    EXPECT_STREQ(FieldTypeName(FieldType::Float), "Float");
    EXPECT_STREQ(FieldTypeName(FieldType::Currency), "Currency");
    EXPECT_STREQ(FieldTypeName(FieldType::SmallInt), "SmallInt");
    EXPECT_STREQ(FieldTypeName(FieldType::Integer), "Integer");
    EXPECT_STREQ(FieldTypeName(FieldType::Word), "Word");
    EXPECT_STREQ(FieldTypeName(FieldType::AutoInc), "AutoInc");
    // The check takes the raw byte, as it stands in a packet before it may be treated as a
    // FieldType. Known types run from 1 to 9, and both neighbours of that range are refused.
    EXPECT_FALSE(IsKnownFieldType(0));
    for (int t = 1; t <= 9; ++t) EXPECT_TRUE(IsKnownFieldType(uint8_t(t)));
    EXPECT_FALSE(IsKnownFieldType(10));
    EXPECT_TRUE(IsTextType(FieldType::Guid));
    EXPECT_TRUE(IsFloatType(FieldType::Currency));
    EXPECT_TRUE(IsIntegerType(FieldType::Word));
    EXPECT_TRUE(IsIntegerType(FieldType::AutoInc));
    EXPECT_FALSE(IsIntegerType(FieldType::Float));
}

TEST(PacketCodec, RoundTripKeepsEveryTypeNullSizeFlagLabelAndParam) {
    std::vector<PacketColumn> columns = {
        Column("PROD_ID", FieldType::String, 20, true, "商品編號"),
        Column("CODE", FieldType::FixedChar, 4, false, "代碼"),
        Column("GUID", FieldType::Guid, 38),
        Column("PRICE", FieldType::Float, 0, false, "售價"),
        Column("AMOUNT", FieldType::Currency),
        Column("SMALL", FieldType::SmallInt, 0, true),
        Column("INT", FieldType::Integer),
        Column("WORD", FieldType::Word),
        Column("AUTO", FieldType::AutoInc, 0, true, "序號"),
    };
    PacketWriter w(columns);
    w.SetParam(kNoResetCallParam, 1);
    w.SetParam("NEGATIVE", -7);
    // Setting a name again overwrites its value, so two parameters are expected below although
    // SetParam is called three times.
    w.SetParam("NEGATIVE", std::numeric_limits<int32_t>::min());  // replaces
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The 21 null bits of a column fill two bytes and five bits of a third, so the partly used
    // last byte is covered.
    const int rows = 21;  // not a multiple of 8
    for (int r = 0; r < rows; ++r) {
        w.BeginRow();
        // Rows 3, 8, 13 and 18 are null in all nine columns.
        bool null = r % 5 == 3;
        auto text = [&](std::string v) { null ? w.AddNull() : w.AddText(v); };
        text(r == 0 ? std::string() : "ID" + std::to_string(r));  // row 0: empty, not null
        text("中文" + std::to_string(r));
        // The added number has twelve digits, which makes the text 38 characters long with its
        // braces, the size declared for the column.
        text("{00000000-0000-0000-0000-" + std::to_string(100000000000 + r) + "}");
        // Rows 1, 2 and 4 carry negative zero, NaN and infinity, which a codec working through
        // text or ordinary comparison could lose.
        null ? w.AddNull() : w.AddFloat(r == 1 ? -0.0 : r == 2 ? nan : r == 4 ? HUGE_VAL : r * 0.1);
        null ? w.AddNull() : w.AddFloat(r * 1.2345);
        // The integer columns start at the ends of their ranges: -32768 for SmallInt, both 32-bit
        // limits for Integer and 65535 for Word.
        null ? w.AddNull() : w.AddInteger(-32768 + r);
        null ? w.AddNull() : w.AddInteger(r == 0 ? std::numeric_limits<int32_t>::min()
                                         : r == 1 ? std::numeric_limits<int32_t>::max() : r);
        null ? w.AddNull() : w.AddInteger(65535 - r);
        null ? w.AddNull() : w.AddInteger(r + 1);
    }
    EXPECT_EQ(w.RowCount(), size_t(rows));
    std::vector<uint8_t> bytes = w.Finish();
    DataPacket p = DataPacket::Decode(bytes);

    ASSERT_EQ(p.Columns().size(), columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(p.Columns()[c].name, columns[c].name);
        EXPECT_EQ(p.Columns()[c].type, columns[c].type);
        EXPECT_EQ(p.Columns()[c].size, columns[c].size);
        EXPECT_EQ(p.Columns()[c].required, columns[c].required);
        EXPECT_EQ(p.Columns()[c].displayLabel, columns[c].displayLabel);
    }
    ASSERT_EQ(p.Params().size(), 2u);
    EXPECT_EQ(p.Params()[0].name, kNoResetCallParam);
    EXPECT_EQ(p.Param(kNoResetCallParam), 1);
    EXPECT_EQ(p.Param("NEGATIVE"), std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(p.Param("MISSING").has_value());
    ASSERT_EQ(p.RowCount(), size_t(rows));
    for (int r = 0; r < rows; ++r) {
        bool null = r % 5 == 3;
        // Null is checked apart from the value, because a null reads as empty text or zero and row
        // 0 holds a real empty text.
        for (size_t c = 0; c < columns.size(); ++c) EXPECT_EQ(p.IsNull(r, c), null) << r << "," << c;
        if (null) {
            EXPECT_EQ(p.Text(r, 0), "");
            EXPECT_EQ(p.Float(r, 3), 0.0);
            EXPECT_EQ(p.Integer(r, 6), 0);
            continue;
        }
        EXPECT_EQ(p.Text(r, 0), r == 0 ? std::string() : "ID" + std::to_string(r));
        EXPECT_EQ(p.Text(r, 1), "中文" + std::to_string(r));
        EXPECT_EQ(p.Text(r, 2), "{00000000-0000-0000-0000-" + std::to_string(100000000000 + r) + "}");
        double expected = r == 1 ? -0.0 : r == 2 ? nan : r == 4 ? HUGE_VAL : r * 0.1;
        // Compared by bits for the NaN of row 2 and the negative zero of row 1.
        EXPECT_EQ(Bits(p.Float(r, 3)), Bits(expected)) << r;
        EXPECT_EQ(p.Float(r, 4), r * 1.2345);
        EXPECT_EQ(p.Integer(r, 5), -32768 + r);
        EXPECT_EQ(p.Integer(r, 6), r == 0 ? std::numeric_limits<int32_t>::min()
                                   : r == 1 ? std::numeric_limits<int32_t>::max() : r);
        EXPECT_EQ(p.Integer(r, 7), 65535 - r);
        EXPECT_EQ(p.Integer(r, 8), r + 1);
    }
    // The decoded packet still offers exactly the bytes it was made from.
    EXPECT_EQ(p.Bytes(), bytes);
}

TEST(PacketCodec, MetadataWithoutRowsAndAnEmptyPacket) {
    PacketWriter w({Column("ID", FieldType::String, 1), Column("COUNT(*)", FieldType::Integer)});
    DataPacket p = DataPacket::Decode(w.Finish());
    EXPECT_EQ(p.RowCount(), 0u);
    ASSERT_EQ(p.Columns().size(), 2u);
    EXPECT_EQ(p.Columns()[1].name, "COUNT(*)");

    // Parameters do not depend on columns: a packet may carry nothing else.
    PacketWriter none({});
    none.SetParam("X", 5);
    DataPacket q = DataPacket::Decode(none.Finish());
    EXPECT_TRUE(q.Columns().empty());
    EXPECT_EQ(q.Param("X"), 5);

    // A packet made without decoding has no bytes at all, not even a header. Such an empty buffer
    // is a valid state of the object, but Decode refuses it.
    DataPacket empty;
    EXPECT_EQ(empty.RowCount(), 0u);
    EXPECT_TRUE(empty.Columns().empty());
    EXPECT_TRUE(empty.Bytes().empty());
}

TEST(PacketCodec, CopyAndMoveKeepTheValues) {
    DataPacket a = DataPacket::Decode(SmallPacket());
    // The copy is taken before the move, and a is not read again afterwards.
    DataPacket b = a;  // copy
    DataPacket c = std::move(a);
    EXPECT_EQ(b.Text(0, 0), "A1");
    EXPECT_EQ(c.Text(2, 0), "中");
    DataPacket d;
    d = b;
    EXPECT_EQ(d.Float(2, 2), 2.5);
    EXPECT_EQ(d.Bytes(), c.Bytes());
    // The copy owns its bytes: it still reads after the original is gone.
    { DataPacket gone = DataPacket::Decode(SmallPacket()); d = gone; }
    EXPECT_EQ(d.Integer(2, 1), 3);
    EXPECT_EQ(d.Columns()[0].displayLabel, "編號");
}

TEST(PacketCodec, AMillionRows) {
    PacketWriter w({Column("ID", FieldType::String, 20, true), Column("N", FieldType::Integer),
                    Column("F", FieldType::Float)});
    const int rows = 1000000;
    for (int r = 0; r < rows; ++r) {
        w.BeginRow();
        w.AddText("K" + std::to_string(r));
        // Every seventh row, starting with row 0, is null in N only, so the null bits of the three
        // columns differ.
        if (r % 7 == 0) w.AddNull(); else w.AddInteger(r);
        // Quarters are exact in binary, so the values can be compared with == after the round
        // trip.
        w.AddFloat(r / 4.0);
    }
    // 25 MB: written in parts on several threads, each part's bytes where they belong.
    DataPacket p = DataPacket::Decode(w.Finish());
    ASSERT_EQ(p.RowCount(), size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // Stops after the first bad row; a misplaced part could otherwise print millions of
        // failures.
        if (::testing::Test::HasFailure()) break;
        EXPECT_EQ(p.Text(r, 0), "K" + std::to_string(r));
        EXPECT_EQ(p.IsNull(r, 1), r % 7 == 0);
        EXPECT_EQ(p.Integer(r, 1), r % 7 == 0 ? 0 : r);
        EXPECT_EQ(p.Float(r, 2), r / 4.0);
    }
}

TEST(PacketCodec, AccessorsRefuseBadIndexesAndOtherFamilies) {
    DataPacket p = DataPacket::Decode(SmallPacket());
    // With three rows and three columns, index 3 is the first one out of range in both directions.
    EXPECT_THROW(p.IsNull(3, 0), Exception);
    EXPECT_THROW(p.Text(0, 3), Exception);
    try {
        p.Integer(0, 0);
        // Reached only if the accessor returned instead of throwing.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Data packet: column 'ID' is String; it cannot be read as an integer");
    }
    // The accessors do not convert between families: an integer is not read as text or as a float,
    // and a float is not cut down to an integer.
    EXPECT_THROW(p.Text(0, 1), Exception);
    EXPECT_THROW(p.Float(0, 1), Exception);
    EXPECT_THROW(p.Integer(0, 2), Exception);
    try {
        p.Text(9, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Data packet: row 9 out of range (3 rows)");
    }
}

TEST(PacketCodec, WriterRefusesMisuse) {
    // Builds a fresh column list for each writer, so that every case starts clean and breaks a
    // single rule.
    auto cols = [] { return std::vector<PacketColumn>{Column("A", FieldType::String, 5), Column("B", FieldType::Integer)}; };
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.AddText("x"); }),
              "PacketWriter: a value was added before BeginRow");
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.BeginRow(); w.AddInteger(1); }),
              "PacketWriter: column 'A' is String and cannot take an integer");
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.BeginRow(); w.AddText("x"); w.AddFloat(1); }),
              "PacketWriter: column 'B' is Integer and cannot take a floating-point number");
    // Finish and BeginRow both close the row in progress, so a missing value gives the same
    // message from either.
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.BeginRow(); w.AddText("x"); w.Finish(); }),
              "PacketWriter: row 0 is incomplete (1 of 2 values)");
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.BeginRow(); w.AddText("x"); w.BeginRow(); }),
              "PacketWriter: row 0 is incomplete (1 of 2 values)");
    // Nulls count as values: the third one is too many for two columns.
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.BeginRow(); w.AddNull(); w.AddNull(); w.AddNull(); }),
              "PacketWriter: row 0 has more values than the 2 columns");
    // Finishing without a row is allowed; it is the call after it that fails.
    EXPECT_EQ(WriterError([&] { PacketWriter w(cols()); w.Finish(); w.BeginRow(); }),
              "PacketWriter: the packet is already finished");
    EXPECT_EQ(WriterError([&] { PacketWriter w({}); w.BeginRow(); }),
              "PacketWriter: a packet without columns has no rows");
    EXPECT_EQ(WriterError([&] { PacketWriter w({Column("A", FieldType::String, -1)}); }),
              "PacketWriter: column 'A' has a negative size");
}

TEST(PacketCodec, WriterColumnCanChangeWhileOnlyNulls) {
    PacketWriter w({Column("ID", FieldType::String, 0), Column("N", FieldType::String)});
    w.BeginRow(); w.AddText("ab"); w.AddNull();
    // Row 1 is left half filled on purpose: columns are changed while a row is open.
    w.BeginRow(); w.AddText("abcd");
    // The second column of row 1 is still to come; the first holds values already.
    EXPECT_THROW(w.SetColumn(0, Column("ID", FieldType::Integer)), Exception);
    // The only entry in N so far is the null of row 0, which fits any type, so the type may still
    // change.
    w.SetColumn(1, Column("N", FieldType::Integer));
    w.AddInteger(42);
    // Changing the size alone is accepted although the column holds values. Here 4 is the length
    // of the longest text, abcd.
    w.SetColumn(0, Column("ID", FieldType::String, 4));  // the width, once every row is in
    EXPECT_EQ(w.Columns()[0].size, 4);
    DataPacket p = DataPacket::Decode(w.Finish());
    EXPECT_EQ(p.Columns()[0].size, 4);
    EXPECT_EQ(p.Columns()[1].type, FieldType::Integer);
    EXPECT_TRUE(p.IsNull(0, 1));
    // The null was added while the column was still String and now reads as an integer null.
    EXPECT_EQ(p.Integer(0, 1), 0);
    EXPECT_EQ(p.Integer(1, 1), 42);
}

TEST(PacketCodec, AColumnTypedByItsFirstValueAfterManyNullRows) {
    // The server types an expression column by its first value, which may come after hundreds
    // of null rows; the rows before it read as nulls of the new type, the rows after as values.
    for (int firstValue : {1, 127, 128, 129, 300, 1000}) {
        // X starts as a one-character String and stands for a column whose type is not known yet.
        PacketWriter w({Column("ID", FieldType::String, 8), Column("X", FieldType::String, 1)});
        for (int r = 0; r < 1200; ++r) {
            w.BeginRow();
            w.AddText("K" + std::to_string(r));
            // The change comes in the middle of a row, after its ID and before its own value, and
            // just once.
            if (r == firstValue) w.SetColumn(1, Column("X", FieldType::Integer));
            // For 300 and 1000 the row of the change is itself null, as both divide by five. The
            // type then changes before a null, and the first real integer follows one row later.
            if (r < firstValue || r % 5 == 0) w.AddNull();
            else w.AddInteger(r);
        }
        DataPacket p = DataPacket::Decode(w.Finish());
        // Checked first, because Integer would throw on a column of another type.
        ASSERT_EQ(p.Columns()[1].type, FieldType::Integer) << firstValue;
        for (int r = 0; r < 1200; ++r) {
            const bool null = r < firstValue || r % 5 == 0;
            ASSERT_EQ(p.Text(r, 0), "K" + std::to_string(r)) << firstValue;
            ASSERT_EQ(p.IsNull(r, 1), null) << firstValue << " row " << r;
            ASSERT_EQ(p.Integer(r, 1), null ? 0 : r) << firstValue << " row " << r;
        }
    }
}

TEST(PacketCodec, WriterRepairsIllFormedUtf8) {
    PacketWriter w({Column("T", FieldType::String, 10)});
    // The length 5 is given because it counts bytes: a, FF, b, E4, B8. The literal is split after
    // \xFF since the b that follows is a hex digit and would be read as part of the escape.
    w.BeginRow(); w.AddText(std::string("a\xFF" "b\xE4\xB8", 5));  // stray byte, cut-off character
    w.BeginRow(); w.AddText("\xED\xA0\x80");                      // a surrogate
    DataPacket p = DataPacket::Decode(w.Finish());
    // Each byte of the cut-off character gets its own replacement character, so E4 B8 becomes two
    // and not one.
    EXPECT_EQ(p.Text(0, 0), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    // Encoded surrogates are not valid UTF-8, and their three bytes become three replacement
    // characters.
    EXPECT_EQ(p.Text(1, 0), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PacketCodec, WriterRepairsOnlyTheIllFormedValuesOfABatch) {
    // The writer checks a column's text many rows at once. Whatever the neighbours, each value is
    // repaired on its own: a character cut between two values is two ill-formed values, and the
    // well-formed values, nulls and empty texts beside them stay as they were.
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> values;  // nullopt: null
        std::vector<std::optional<std::string>> stored;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    // In the first case E4 B8 and AD would form a whole character if the two values were checked
    // as one run of text, so the check has to respect where a value ends. The last case sets a
    // valid four-byte character beside two invalid forms, and it must come through untouched.
    const std::vector<Case> cases = {
        {"a character cut between two values", {"a\xE4\xB8", "\xAD" "b"}, {"a" + fffd + fffd, fffd + "b"}},
        {"a lone continuation after a whole character", {"中", "\x80"}, {"中", fffd}},
        {"nulls and empty texts around a bad value", {std::nullopt, "", "\xFF", std::nullopt, "", "中"},
         {std::nullopt, "", fffd, std::nullopt, "", "中"}},
        {"a surrogate and an overlong form", {"\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98\x80"},
         {fffd + fffd + fffd, fffd + fffd, "\xF0\x9F\x98\x80"}},
    };
    for (const Case& c : cases) {
        // Placed after 300 good rows: the bad values fall into a later batch than the first.
        for (size_t before : {size_t(0), size_t(300)}) {
            // The second column holds the row number, which shows whether a repair that lengthens
            // a text has shifted the rows.
            PacketWriter w({Column("T", FieldType::String, 10), Column("N", FieldType::Integer)});
            for (size_t r = 0; r < before; ++r) {
                w.BeginRow(); w.AddText("g" + std::to_string(r)); w.AddInteger(int32_t(r));
            }
            for (size_t i = 0; i < c.values.size(); ++i) {
                w.BeginRow();
                // An absent optional becomes a null, while an optional holding "" becomes an empty
                // text.
                c.values[i] ? w.AddText(*c.values[i]) : w.AddNull();
                w.AddInteger(int32_t(before + i));
            }
            DataPacket p = DataPacket::Decode(w.Finish());
            ASSERT_EQ(p.RowCount(), before + c.values.size()) << c.what;
            for (size_t r = 0; r < before; ++r) ASSERT_EQ(p.Text(r, 0), "g" + std::to_string(r)) << c.what;
            for (size_t i = 0; i < c.stored.size(); ++i) {
                const size_t r = before + i;
                // Text gives "" for a null as well, so only IsNull can tell the two apart.
                EXPECT_EQ(p.IsNull(r, 0), !c.stored[i]) << c.what << ", value " << i;
                EXPECT_EQ(p.Text(r, 0), c.stored[i].value_or("")) << c.what << ", value " << i;
                EXPECT_EQ(p.Integer(r, 1), int32_t(r)) << c.what << ", value " << i;
            }
        }
    }
}

TEST(PacketCodec, SmallPacketLayout) {
    std::vector<uint8_t> b = SmallPacket();
    ASSERT_EQ(b.size(), kTotal);
    EXPECT_EQ(std::memcmp(b.data(), "VDPK", 4), 0);
    EXPECT_EQ(b[kDesc1], uint8_t(FieldType::String));
    EXPECT_EQ(b[kDesc1 + 1], 1);  // required
    EXPECT_EQ(b[kDesc2], uint8_t(FieldType::Integer));
    EXPECT_EQ(b[kDesc3], uint8_t(FieldType::Float));
    EXPECT_EQ(b[kParam], 13);  // strlen("NO_RESET_CALL")
    // Bit 1 marks row 1: the lowest bit of the first byte belongs to row 0.
    EXPECT_EQ(b[kIdNulls], 0x02);
    // The fourth and last offset, twelve bytes in, is the end of row 2 and so the length of the
    // whole text.
    EXPECT_EQ(b[kIdOffsets + 12], 5);
    EXPECT_EQ(std::memcmp(b.data() + kIdText, "A1\xE4\xB8\xAD", 5), 0);
    EXPECT_EQ(b[kNNulls], 0x02);
    // The lowest byte of row 2's integer, two 4-byte values in.
    EXPECT_EQ(b[kNValues + 8], 3);
    EXPECT_EQ(b[kFNulls], 0x02);
    // Undamaged, the packet decodes, so the failures in the damage tests come from the damage
    // alone.
    EXPECT_EQ(DecodeError(b), "(decoded)");
    (void)kHeader;
    (void)kFValues;
}

// One way to damage SmallPacket and what Decode must then say. The damage is done in place and may
// change the length.
struct Corruption {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;  // the whole message, or a part of it
};

// The header fields hit here are the version at byte 4, flags at 6, total length at 8, then the
// counts of columns, rows and parameters at 12, 16 and 20. A descriptor has its type at +0, flags
// at +1, size at +2, name length at +6 and name at +10; the label of ID starts at +16. Changes to
// that layout have to be followed here as well.
TEST(PacketCodec, DamagedPacketsFailWithAClearMessage) {
    // Some cases need arithmetic. With two rows instead of three the columns take 15, 9 and 17
    // bytes and end at 97 + 41 = 138, leaving 19 of 157. A length of 156 with one byte removed
    // agrees with itself, so the gap shows only in the last column. Offsets 3 and 3 make row 2
    // start at text byte 3, inside the character that begins at byte 2. Byte 15 of F's values is
    // the top byte of row 1, so 0x80 there makes it -0.0, which still counts as a value.
    const std::vector<Corruption> table = {
        {"empty", [](auto& b) { b.clear(); }, "The data packet is empty"},
        {"other data", [](auto& b) { b[0] = 'X'; }, "The data is not a data packet (no VDPK signature)"},
        {"cut in the header", [](auto& b) { b.resize(10); }, "The data packet is damaged: truncated header (10 of 24 bytes)"},
        {"newer version", [](auto& b) { b[4] = 2; }, "Unsupported data packet version 2 (this program reads version 1)"},
        {"header flags", [](auto& b) { b[6] = 1; }, "The data packet is damaged: unknown header flags"},
        {"cut short", [](auto& b) { b.resize(150); }, "The data packet is damaged: truncated (150 of 157 bytes)"},
        {"bytes appended", [](auto& b) { b.push_back(0); }, "The data packet is damaged: 1 bytes after the end of the packet"},
        {"length says longer", [](auto& b) { PutU32(b, 8, 158); }, "truncated (157 of 158 bytes)"},
        {"length says shorter, data follows", [](auto& b) { PutU32(b, 8, 156); b.pop_back(); }, "it ends inside the values of column 'F' (offset 133)"},
        {"huge column count", [](auto& b) { PutU32(b, 12, 0xFFFFFFF0); }, "column count 4294967280 is too large"},
        {"huge parameter count", [](auto& b) { PutU32(b, 20, 0x7FFFFFFF); }, "parameter count 2147483647 is too large"},
        {"rows without columns", [](auto& b) { PutU32(b, 12, 0); }, "rows without columns"},
        {"more rows than stored", [](auto& b) { PutU32(b, 16, 4000); }, "it ends inside the null bitmap of column"},
        {"fewer rows than stored", [](auto& b) { PutU32(b, 16, 2); }, "19 bytes after the last column"},
        {"unknown field type 0", [](auto& b) { b[kDesc1] = 0; }, "column 0 has unknown field type 0"},
        {"unknown field type 10", [](auto& b) { b[kDesc2] = 10; }, "column 1 has unknown field type 10"},
        {"unknown column flags", [](auto& b) { b[kDesc1 + 1] = 3; }, "column 0 has unknown flags"},
        {"negative size", [](auto& b) { PutU32(b, kDesc1 + 2, 0xFFFFFFFF); }, "column 0 has negative size -1"},
        {"name longer than the packet", [](auto& b) { PutU32(b, kDesc1 + 6, 1000); }, "it ends inside a column name"},
        {"name not UTF-8", [](auto& b) { b[kDesc1 + 10] = 0xC0; }, "a column name is not valid UTF-8"},
        {"label not UTF-8", [](auto& b) { b[kDesc1 + 16] = 0xFF; }, "a display label is not valid UTF-8"},
        {"parameter twice", [](auto& b) {
             // A second copy of the parameter, the header's counts and length adjusted.
             std::vector<uint8_t> param(b.begin() + kParam, b.begin() + kIdNulls);
             // The bytes were copied out first because a vector cannot insert a range of itself.
             // The copy goes directly behind the first parameter, where the next one is expected.
             b.insert(b.begin() + kIdNulls, param.begin(), param.end());
             // Count and length must agree with the 157 + 21 = 178 bytes; otherwise an earlier
             // check would refuse the packet before the repeated name is seen.
             PutU32(b, 20, 2);
             PutU32(b, 8, uint32_t(b.size()));
         }, "parameter 'NO_RESET_CALL' appears twice"},
        {"null bit past the last row", [](auto& b) { b[kIdNulls] |= 0x80; }, "the null bitmap of column 'ID' marks rows past the last one"},
        {"first offset not 0", [](auto& b) { PutU32(b, kIdOffsets, 1); }, "the first offset of column 'ID' is not 0"},
        {"offsets backwards", [](auto& b) { PutU32(b, kIdOffsets + 4, 3); }, "the offsets of column 'ID' go backwards at row 1"},
        {"an offset past the text", [](auto& b) { PutU32(b, kIdOffsets + 4, 0x7FFFFFFF); }, "row 0 of column 'ID' ends past the column's text"},
        {"text past the end", [](auto& b) { PutU32(b, kIdOffsets + 12, 200); }, "it ends inside the text of column 'ID'"},
        {"value starts inside a character", [](auto& b) { PutU32(b, kIdOffsets + 4, 3); PutU32(b, kIdOffsets + 8, 3); }, "row 2 of column 'ID' starts inside a character"},
        {"null row holds text", [](auto& b) { b[kIdNulls] = 0x01; }, "null row 0 of column 'ID' holds text"},
        {"null row holds an integer", [](auto& b) { b[kNValues + 4] = 9; }, "null row 1 of column 'N' holds a value"},
        {"null row holds a float", [](auto& b) { b[kFValues + 15] = 0x80; }, "null row 1 of column 'F' holds a value"},
        {"text not UTF-8", [](auto& b) { b[kIdText + 4] = 0x20; }, "the text of column 'ID' is not valid UTF-8"},
        {"overlong encoding", [](auto& b) { b[kIdText + 2] = 0xE0; b[kIdText + 3] = 0x80; b[kIdText + 4] = 0x80; }, "the text of column 'ID' is not valid UTF-8"},
    };
    for (const Corruption& c : table) {
        // Each case damages its own new packet, so the cases do not add up.
        std::vector<uint8_t> b = SmallPacket();
        c.damage(b);
        std::string message = DecodeError(b);
        // A search instead of a comparison, because many entries give just the telling part of the
        // message.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

TEST(PacketCodec, EveryTruncationFails) {
    std::vector<uint8_t> whole = SmallPacket();
    // Covers the lengths from 0 to 156, that is, a cut inside or between any two parts.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> b(whole.begin(), whole.begin() + n);
        EXPECT_NE(DecodeError(b), "(decoded)") << n;
    }
}

TEST(PacketCodec, EveryByteFlipDecodesOrFailsCleanly) {
    // Under AddressSanitizer this also proves that no damage reads outside the packet.
    std::vector<uint8_t> whole = SmallPacket();
    for (size_t i = 0; i < whole.size(); ++i) {
        // Flips the lowest bit, the highest bit or all eight, which makes 471 damaged packets from
        // the 157 bytes.
        for (uint8_t x : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> b = whole;
            b[i] ^= x;
            // Both outcomes are right: a flipped bit in a number just gives another number. What
            // decodes is read in full, since an offset or type that slipped through would show
            // only on access.
            try {
                DataPacket p = DataPacket::Decode(b);
                for (size_t r = 0; r < p.RowCount(); ++r)
                    for (size_t c = 0; c < p.Columns().size(); ++c) {
                        // The type is taken from the decoded packet, because the flip may have
                        // changed it.
                        FieldType t = p.Columns()[c].type;
                        if (IsTextType(t)) (void)p.Text(r, c);
                        else if (IsFloatType(t)) (void)p.Float(r, c);
                        else (void)p.Integer(r, c);
                    }
            } catch (const Exception&) {
            }
        }
    }
}

TEST(PacketCodec, FinishIntoCallersMemoryGivesTheSameBytes) {
    // Makes the same writer twice, since finishing uses one up and the two ways of finishing have
    // to start from equal contents.
    auto build = [] {
        PacketWriter w({Column("ID", FieldType::String, 20, true, "編號"), Column("N", FieldType::Integer)});
        w.SetParam(kNoResetCallParam, 1);
        for (int r = 0; r < 100; ++r) {
            w.BeginRow();
            w.AddText("K" + std::to_string(r));
            r % 3 ? w.AddInteger(r) : w.AddNull();
        }
        return w;
    };
    std::vector<uint8_t> whole = build().Finish();
    PacketWriter w = build();
    // One guard byte on either side of the packet. Writing from index 1 also means that the target
    // is not aligned for the numbers stored in it.
    std::vector<uint8_t> mine(w.EncodedSize() + 2, 0xAA);
    w.FinishInto(mine.data() + 1);
    EXPECT_EQ(mine.front(), 0xAA);  // nothing written outside the EncodedSize() bytes
    EXPECT_EQ(mine.back(), 0xAA);
    EXPECT_EQ(std::vector<uint8_t>(mine.begin() + 1, mine.end() - 1), whole);
    // The first FinishInto has spent the writer, so a second one is refused even though the memory
    // would be large enough.
    EXPECT_THROW(w.FinishInto(mine.data()), Exception);  // spent
}

// The same 300 rows are built with and without size requests in between, and the finished bytes
// are compared.
TEST(PacketCodec, EncodedSizeAmidTheRowsChangesNoByte) {
    // Asking for the size moves the staged rows into their columns at any row count, not only at
    // a whole batch; the nulls of the rows after it must land on their own rows.
    auto build = [](std::vector<int> askAt) {
        PacketWriter w({Column("T", FieldType::String, 10), Column("N", FieldType::Integer), Column("F", FieldType::Float)});
        for (int r = 0; r < 300; ++r) {
            // askAt must be in ascending order: only its front is compared with the row, and it is
            // removed once used.
            if (!askAt.empty() && askAt.front() == r) {
                // The result is dropped; the call is made for its effect on the staged rows.
                w.EncodedSize();
                askAt.erase(askAt.begin());
            }
            w.BeginRow();
            // The nulls repeat every 3, 5 and 7 rows, so the pattern as a whole repeats only after
            // 105 rows and a shifted null bit is noticed.
            r % 3 == 0 ? w.AddNull() : w.AddText("t" + std::to_string(r));
            r % 5 == 0 ? w.AddNull() : w.AddInteger(r);
            r % 7 == 0 ? w.AddNull() : w.AddFloat(r * 0.5);
        }
        return w.Finish();
    };
    const std::vector<uint8_t> plain = build({});
    // Rows 133 and 134 are neighbours, so the second request finds a single staged row.
    EXPECT_EQ(build({5, 133, 134, 200}), plain);
    // Asks after each of the first nine rows, which passes through every position within a byte of
    // null bits and on into the next byte.
    EXPECT_EQ(build({1, 2, 3, 4, 5, 6, 7, 8, 9}), plain);
}

TEST(PacketCodec, PartsJoinedGiveTheBytesOfOneWriter) {
    // A result read in parts: the joined packet is the packet of one writer that took every row,
    // whatever the parts' row counts (a part amid a byte of null bits, an empty part, a large
    // part whose text spans chunks and is written on several threads).
    const std::vector<PacketColumn> columns = {Column("T", FieldType::String, 10, true, "名"), Column("N", FieldType::Integer),
                                               Column("F", FieldType::Float)};
    // Adds row r, whose contents depend on r alone. The texts differ in length and mix one-byte
    // and three-byte characters: row 4 is "eeee統4".
    auto add = [](PacketWriter& w, int r) {
        w.BeginRow();
        r % 3 == 0 ? w.AddNull() : w.AddText(std::string(r % 11, 'a' + r % 26) + "統" + std::to_string(r));
        r % 5 == 0 ? w.AddNull() : w.AddInteger(r);
        r % 7 == 0 ? w.AddNull() : w.AddFloat(r * 0.5);
    };
    // In {3, 0, 13, 1, 130} the second part with rows starts at row 3, so its null bits have to be
    // moved by three places to fit behind the first part's. {0} and {0, 0} join to a packet with
    // columns and no rows.
    const std::vector<std::vector<int>> splits = {{0}, {1}, {300}, {1, 1}, {8, 8, 8}, {3, 0, 13, 1, 130},
                                                  {129, 7, 0}, {0, 0}, {200000, 3, 150001}};
    for (const std::vector<int>& split : splits) {
        PacketWriter whole(columns);
        whole.SetParam(kNoResetCallParam, 1);
        std::vector<PacketWriter> parts;
        // Runs on across the parts, so that the single writer and the parts together receive the
        // same rows.
        int row = 0;
        for (int count : split) {
            parts.emplace_back(columns);
            // Only the first part gets the parameter, and the joined packet must carry it once, as
            // the single writer's does.
            if (parts.size() == 1) parts.back().SetParam(kNoResetCallParam, 1);
            for (int i = 0; i < count; ++i, ++row) {
                add(whole, row);
                add(parts.back(), row);
            }
        }
        const std::vector<uint8_t> expected = whole.Finish();
        // The extra byte at the end is a guard that shows writing past JoinedSize.
        std::vector<uint8_t> joined(PacketWriter::JoinedSize(parts) + 1, 0xAA);
        PacketWriter::FinishJoinedInto(parts, joined.data());
        EXPECT_EQ(joined.back(), 0xAA) << "past the packet";
        joined.pop_back();
        EXPECT_EQ(joined, expected) << "split of " << split.size() << " parts, " << row << " rows";
        // Joining spends the parts, just as finishing spends a single writer.
        EXPECT_THROW(PacketWriter::FinishJoinedInto(parts, joined.data()), Exception);  // spent
    }
}

TEST(PacketCodec, PartsOfOtherColumnsAreNotJoined) {
    std::vector<PacketWriter> parts;
    parts.emplace_back(std::vector<PacketColumn>{Column("T", FieldType::String, 10), Column("N", FieldType::Integer)});
    // Same names and count, but N is a Float here and an Integer in the first part.
    parts.emplace_back(std::vector<PacketColumn>{Column("T", FieldType::String, 10), Column("N", FieldType::Float)});
    EXPECT_THROW(PacketWriter::JoinedSize(parts), Exception);
    // Replaces the second part with one that lacks a column altogether.
    parts.pop_back();
    parts.emplace_back(std::vector<PacketColumn>{Column("T", FieldType::String, 10)});
    EXPECT_THROW(PacketWriter::JoinedSize(parts), Exception);
    // Without a part there are no columns to describe, so an empty list is refused and does not
    // give an empty packet.
    std::vector<PacketWriter> none;
    EXPECT_THROW(PacketWriter::JoinedSize(none), Exception);
}

TEST(PacketCodec, APacketReadsItsBytesWhereTheyAreAndLetsThemGoWithItsLastCopy) {
    std::vector<uint8_t> original = SmallPacket();
    auto memory = std::make_shared<std::vector<uint8_t>>(original);
    // Watches the memory without keeping it alive; it expires when the last owner lets go.
    std::weak_ptr<std::vector<uint8_t>> watch = memory;
    const uint8_t* where = memory->data();
    // The packet gets the address, the size and a share in the owner. It sits in an optional so
    // that the test can end its life at a chosen moment.
    std::optional<DataPacket> p = DataPacket::Decode(PacketBytes(where, memory->size(), memory));
    // Gives up the test's own share, so that the packet alone keeps the bytes alive from here.
    memory.reset();
    EXPECT_EQ(p->Bytes().data(), where);  // not copied
    EXPECT_EQ(p->Text(2, 0), "中");
    std::optional<DataPacket> copy = *p;
    EXPECT_EQ(copy->Bytes().data(), where);  // copies share the bytes
    p.reset();
    // The first packet is gone, but its copy still holds the bytes.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(copy->Bytes(), original);
    copy.reset();
    EXPECT_TRUE(watch.expired());

    // Damaged bytes are refused and let go at once.
    auto damaged = std::make_shared<std::vector<uint8_t>>(original.begin(), original.end() - 1);
    watch = damaged;
    PacketBytes bytes(damaged->data(), damaged->size(), damaged);
    // Leaves bytes as the only owner of the damaged data.
    damaged.reset();
    // Moving hands that last share to Decode. Passing a copy would leave bytes holding the memory,
    // and the check below would fail whatever Decode did.
    EXPECT_THROW(DataPacket::Decode(std::move(bytes)), Exception);
    EXPECT_TRUE(watch.expired());
}

TEST(PacketCodec, WritersAliveAtOnceAndOneAfterAnotherStayApart) {
    // Writers reuse the memory of earlier ones; values never leak from one packet to another.
    for (int round = 0; round < 3; ++round) {
        PacketWriter a({Column("A", FieldType::String, 10), Column("B", FieldType::Float)});
        PacketWriter b({Column("X", FieldType::Integer), Column("Y", FieldType::String, 10), Column("Z", FieldType::String, 10)});
        // The rounds write 50, 150 and 250 rows, so a later writer needs more room than the
        // earlier ones of its kind left behind.
        for (int r = 0; r < 50 + round * 100; ++r) {
            a.BeginRow(); a.AddText("a" + std::to_string(r)); a.AddFloat(r);
            // Y is null in each row and Z carries the number of the round, so a value left over
            // from a neighbouring column or an earlier round would be noticed.
            b.BeginRow(); b.AddInteger(-r); b.AddNull(); b.AddText("z" + std::to_string(round));
        }
        DataPacket pa = DataPacket::Decode(a.Finish());
        // Created while b still holds its unfinished rows; b is finished only after c has its own
        // text, so a mix-up of their memory would damage one of them.
        PacketWriter c({Column("A", FieldType::String, 10)});  // takes the memory a gave back
        c.BeginRow(); c.AddText("c");
        DataPacket pb = DataPacket::Decode(b.Finish());
        DataPacket pc = DataPacket::Decode(c.Finish());
        // The counts are checked before the loop, which reads pa and pb by the same row index.
        ASSERT_EQ(pa.RowCount(), size_t(50 + round * 100));
        ASSERT_EQ(pb.RowCount(), pa.RowCount());
        ASSERT_EQ(pc.RowCount(), 1u);
        EXPECT_EQ(pc.Text(0, 0), "c");
        for (size_t r = 0; r < pa.RowCount(); ++r) {
            ASSERT_EQ(pa.Text(r, 0), "a" + std::to_string(r));
            ASSERT_EQ(pa.Float(r, 1), double(r));
            ASSERT_EQ(pb.Integer(r, 0), -int(r));
            ASSERT_TRUE(pb.IsNull(r, 1));
            ASSERT_EQ(pb.Text(r, 2), "z" + std::to_string(round));
        }
    }
}
