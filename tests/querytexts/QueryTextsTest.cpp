#include <gtest/gtest.h>

#include "FrmSearch/QueryTexts.h"
#include "protocol/DialogTexts.h"
#include "platform/Exception.h"

TEST(QueryTexts, ByteForByte) {
    EXPECT_EQ(ProbeQuery(10, 0, "PRODUCT"), "SELECT First 10 Skip 0 * FROM PRODUCT");
    EXPECT_EQ(GroupQuery(GroupQueryVariant::StartUp, "PROD_ID", "2", "PRODUCT"),
              "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1");
    // The comparison is exact to the letter case: this variant ends in "Order by", StartUp in
    // "ORDER BY", and LengthChange has no ordering.
    EXPECT_EQ(GroupQuery(GroupQueryVariant::FieldChange, "PROD_NAME", "10", "PRODUCT"),
              "SELECT SUBSTR(PROD_NAME,1,10) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,10) Order by 1");
    EXPECT_EQ(GroupQuery(GroupQueryVariant::LengthChange, "PROD_ID", "-1", "PRODUCT"),
              "SELECT SUBSTR(PROD_ID,1,-1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,-1)");
    // The quote in the value is doubled inside the literal, while the length keeps its sign as
    // typed.
    EXPECT_EQ(MemberQuery("O'B", "PROVIDER_ID", "+3", "PRODUCT"),
              "SELECT * FROM PRODUCT WHERE SUBSTR(PROVIDER_ID,1,+3)='O''B' ORDER BY PROVIDER_ID");
    EXPECT_EQ(MemberQuery("", "PROD_ID", "1", "PRODUCT"),
              "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='' ORDER BY PROD_ID");
}

TEST(QueryTexts, ALengthThatIsNotAPlainIntegerNeverReachesTheSql) {
    for (const char* length : {"", "+", "-", "1) OR (1=1", "1 ", " 1", "1.5", "0x10", "1;DROP TABLE PRODUCT"}) {
        EXPECT_THROW(GroupQuery(GroupQueryVariant::LengthChange, "PROD_ID", length, "PRODUCT"), Exception) << length;
        EXPECT_THROW(MemberQuery("A", "PROD_ID", length, "PRODUCT"), Exception) << length;
    }
    // Signs, zero and leading zeros pass, since only the form is judged, not the range.
    for (const char* length : {"0", "-1", "+05", "10"}) EXPECT_TRUE(IsPlainIntegerText(length)) << length;
}

// What the dialog writes, an application server reads back as the same shape and values.
TEST(QueryTexts, EveryGroupAndMemberTextIsReadBackByTheServersShapes) {
    struct GroupCase {
        GroupQueryVariant variant;
        DialogTexts::GroupEnding ending;
    };
    for (const GroupCase& c : {GroupCase{GroupQueryVariant::StartUp, DialogTexts::GroupEnding::OrderBy1},
                               GroupCase{GroupQueryVariant::FieldChange, DialogTexts::GroupEnding::OrderBy1MixedCase},
                               GroupCase{GroupQueryVariant::LengthChange, DialogTexts::GroupEnding::None}}) {
        for (const char* length : {"1", "12", "-1", "+3"}) {
            const std::string text = GroupQuery(c.variant, "PROD_NAME", length, "PRODUCT");
            std::optional<DialogTexts::GroupText> g = DialogTexts::ReadGroupText(text);
            ASSERT_TRUE(g.has_value()) << text;
            EXPECT_EQ(g->field, "PROD_NAME");
            EXPECT_EQ(g->table, "PRODUCT");
            EXPECT_EQ(g->lengthText, length);
            EXPECT_EQ(g->length, std::stol(length));
            EXPECT_EQ(g->ending, c.ending) << text;
        }
    }
    for (const char* key : {"A1", "O'B", "", "''", "\xE4\xB9\x96\\|"}) {
        const std::string text = MemberQuery(key, "PROD_ID", "2", "PRODUCT");
        std::optional<DialogTexts::MemberText> m = DialogTexts::ReadMemberText(text);
        ASSERT_TRUE(m.has_value()) << text;
        EXPECT_EQ(m->key, key);
        EXPECT_EQ(m->keySql, SqlStringLiteral(key));
        EXPECT_EQ(m->field, "PROD_ID");
        EXPECT_EQ(m->length, 2);
    }
    // A text of another shape is not one of them.
    EXPECT_FALSE(DialogTexts::ReadGroupText(ProbeQuery(10, 0, "PRODUCT")));
    EXPECT_FALSE(DialogTexts::ReadMemberText(GroupQuery(GroupQueryVariant::StartUp, "PROD_ID", "1", "PRODUCT")));
    EXPECT_FALSE(DialogTexts::ReadGroupText(GroupQuery(GroupQueryVariant::StartUp, "PROD_ID", "1", "PRODUCT") + " DESC"));
}
