/*
 * Pins the exact SQL text built for the probe, group and member queries, then the rule for the
 * prefix length. That length arrives as text and lands unquoted inside SUBSTR, so both builders
 * must throw on anything but an optional sign and digits.
 */
#include <gtest/gtest.h>

#include "FrmSearch/QueryTexts.h"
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
