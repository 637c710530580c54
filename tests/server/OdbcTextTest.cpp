// The text handling the ODBC backend needs: where a statement ends, the names a select list
// writes, connection strings without their password, which texts read the catalogue alone, and
// how a large group's range is cut into parts.
#include <gtest/gtest.h>

#include "server/odbc/ColumnNames.h"
#include "server/odbc/ConnectionText.h"
#include "server/odbc/PostgresCatalogueVersion.h"
#include "server/odbc/PostgresColumnStatistics.h"
#include "server/odbc/PostgresPlanner.h"
#include "server/odbc/PostgresScanSplit.h"
#include "server/sql/SqlTokens.h"

TEST(OdbcText, TheFirstStatementEndsAtASemicolonOutsideQuotesAndComments) {
    struct Case {
        const char* text;
        size_t end;
    };
    const Case cases[] = {
        {"SELECT 1", 8},
        {"SELECT 1; SELECT 2", 8},
        {"SELECT ';' FROM T; x", 17},
        {"SELECT \"a;b\" FROM T", 19},
        {"SELECT 1 -- ; not here\n; x", 23},
        {"SELECT 1 /* ; */ ;", 17},
        {"SELECT $$;$$, $tag$ ; $tag$ ;", 28},
        {"SELECT E'\\';' ;", 14},
        {"SELECT 'it''s;' ;", 16},
        {"SELECT (1;2)", 12},  // inside brackets it is not the statement's end
        {"SELECT 'open;", 13},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstStatementEnd(c.text), c.end) << c.text;
}

TEST(OdbcText, ColumnsGetTheNamesTheTextWrites) {
    struct Case {
        const char* text;
        std::vector<std::string> reported;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The dialog's own texts, as a database that folds to lower case reports them.
        {"SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1",
         {"id", "count"}, {"ID", "COUNT(*)"}},
        {"SELECT * FROM PRODUCT\nLIMIT 10 OFFSET 0", {"prod_id", "prod_name"}, {"PROD_ID", "PROD_NAME"}},
        {"SELECT * FROM PRODUCT WHERE prod_name Like '%x%'", {"prod_id", "prod_name"}, {"PROD_ID", "PROD_NAME"}},
        // Spellings, aliases with and without AS, qualified and quoted names.
        {"select Prod_Id, p.prod_name, PSALE_PRICE * 2 doubled, x AS \"Mixed Case\" from PRODUCT p",
         {"prod_id", "prod_name", "doubled", "Mixed Case"}, {"Prod_Id", "prod_name", "doubled", "Mixed Case"}},
        {"SELECT DISTINCT ON (A) A, CAST(B AS INTEGER), 'x' || C, C IS NULL FROM T", {"a", "b", "?column?", "?column?"},
         {"A", "CAST(B AS INTEGER)", "'x' || C", "C IS NULL"}},
        // A star among written items: those before it name the first columns, those after the last.
        {"SELECT PROD_ID AS CODE, *, COUNT(*) OVER () FROM PRODUCT", {"code", "prod_id", "prod_name", "count"},
         {"CODE", "PROD_ID", "PROD_NAME", "COUNT(*) OVER ()"}},
        // No list to read, or one that does not match: folded names in upper case, others as they are.
        {"VALUES (1)", {"column1"}, {"COLUMN1"}},
        {"SELECT A, B FROM T", {"a"}, {"A"}},
        {"SELECT * FROM T", {"Quoted", "with space", "?column?"}, {"Quoted", "with space", "?column?"}},
        {"WITH x AS (SELECT a FROM t) SELECT a AS First FROM x", {"first"}, {"First"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ColumnNamesAsWritten(c.text, c.reported), c.expected) << c.text;
}

TEST(OdbcText, PasswordsAreMasked) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"Driver={PostgreSQL Unicode};Server=h;Uid=till;Pwd=s3cret", "Driver={PostgreSQL Unicode};Server=h;Uid=till;Pwd=***"},
        {"DSN=shop;PWD=s3cret;Database=x", "DSN=shop;PWD=***;Database=x"},
        {"DSN=shop;password = s3cret ;UID=a", "DSN=shop;password =***;UID=a"},
        {"Pwd={a;b}}c};Server=h", "Pwd=***;Server=h"},
        {"connection failed (Password=abc)", "connection failed (Password=***"},
        {"failed: PWD=abc\nnext line", "failed: PWD=***\nnext line"},
        {"DSN=shop;NoPwd=1;MyPassword=2", "DSN=shop;NoPwd=1;MyPassword=2"},
        {"password authentication failed for user \"till\"", "password authentication failed for user \"till\""},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text;
}

TEST(OdbcText, OnlyAPlanOfOneSequentialScanOfOneTableIsReadInParts) {
    struct Case {
        std::vector<std::string> plan;  // EXPLAIN VERBOSE's lines
        const char* table;              // nullptr: not read in parts
        double rows;
    };
    const Case cases[] = {
        {{"Seq Scan on public.product  (cost=0.00..5234.00 rows=150000 width=207)", "  Output: prod_id, prod_name"},
         "public.product", 150000},
        {{"Gather  (cost=1000.00..9000.00 rows=37376 width=207)", "  Output: prod_id", "  Workers Planned: 2",
          "  ->  Parallel Seq Scan on public.product p  (cost=0.00..8000.00 rows=15573 width=207)",
          "        Output: prod_id", "        Filter: ((p.hi_itemid)::text = '02'::text)"},
         "public.product", 37376},
        {{"Seq Scan on \"my shop\".\"the products\" x  (cost=0.00..1.00 rows=20000 width=4)"},
         "\"my shop\".\"the products\"", 20000},
        // Anything more than the scan and its filter is read as one.
        {{"Sort  (cost=1.00..2.00 rows=10 width=4)", "  ->  Seq Scan on public.product  (cost=0.00..1.00 rows=10 width=4)"},
         nullptr, 0},
        {{"Limit  (cost=0.00..0.30 rows=10 width=4)", "  ->  Seq Scan on public.product  (cost=0.00..1.00 rows=99 width=4)"},
         nullptr, 0},
        {{"Seq Scan on public.product  (cost=0.02..1.00 rows=99 width=4)", "  Filter: (product.x = $0)", "  InitPlan 1 (returns $0)",
          "    ->  Seq Scan on public.other  (cost=0.00..0.01 rows=1 width=4)"},
         nullptr, 0},
        {{"Gather  (cost=1000.00..9000.00 rows=37376 width=207)", "  ->  Parallel Hash Join  (cost=0.00..1.00 rows=9 width=4)"},
         nullptr, 0},
        {{"Index Scan using product_pkey on public.product  (cost=0.29..8.31 rows=1 width=207)"}, nullptr, 0},
        {{"Result  (cost=0.00..0.01 rows=1 width=4)"}, nullptr, 0},
        {{}, nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::optional<PostgresScan> scan = PostgresScanSplit::ScanOf(c.plan);
        const std::string first = c.plan.empty() ? "" : c.plan[0];
        ASSERT_EQ(scan.has_value(), c.table != nullptr) << first;
        if (!scan) continue;
        EXPECT_EQ(scan->table, c.table) << first;
        EXPECT_EQ(scan->rows, c.rows) << first;
    }
}

TEST(OdbcText, APartOfAScanKeepsTheTextsConditionApartFromItsRange) {
    struct Case {
        const char* text;
        uint64_t first, end;
        const char* part;  // nullptr: not of the shape
    };
    const Case cases[] = {
        {"SELECT * FROM PRODUCT", 0, 100, "SELECT * FROM PRODUCT\nWHERE ctid >= '(0,0)'::tid AND ctid < '(100,0)'::tid"},
        {"SELECT * FROM PRODUCT WHERE A = 1 OR B = 2 -- note", 100, 0,
         "SELECT * FROM PRODUCT WHERE ( A = 1 OR B = 2 -- note\n) AND ctid >= '(100,0)'::tid"},
        // Brackets hide their own FROM and WHERE.
        {"SELECT (SELECT MAX(X) FROM T WHERE Y = 1) AS M FROM PRODUCT where Z > 0", 5, 9,
         "SELECT (SELECT MAX(X) FROM T WHERE Y = 1) AS M FROM PRODUCT where ( Z > 0\n) AND ctid >= '(5,0)'::tid AND "
         "ctid < '(9,0)'::tid"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", 0, 0, nullptr},
        {"SELECT 1", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> part = PostgresScanSplit::PartText(c.text, c.first, c.end);
        ASSERT_EQ(part.has_value(), c.part != nullptr) << c.text;
        if (part) EXPECT_EQ(*part, c.part) << c.text;
    }
}

TEST(OdbcText, TheTableATextReadsIsTheNameAfterItsFirstFromAsWritten) {
    struct Case {
        const char* text;
        const char* table;  // nullptr: none
    };
    const Case cases[] = {
        {"SELECT * FROM PRODUCT WHERE A = 1", "PRODUCT"},
        {"select a FROM public.Product p", "public.Product"},
        {"SELECT * FROM ONLY \"My Table\" x", "\"My Table\""},
        {"SELECT (SELECT 1 FROM T) AS X FROM shop . items", "shop . items"},
        {"SELECT 1", nullptr},
        {"SELECT * FROM (SELECT 1) AS q", nullptr},
        {"WITH x AS (SELECT 1) SELECT * FROM x", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> table = PostgresScanSplit::NamedTable(c.text);
        ASSERT_EQ(table.has_value(), c.table != nullptr) << c.text;
        if (table) EXPECT_EQ(*table, c.table) << c.text;
    }
}

// Only a text that reads the catalogue table and nothing else may be answered at the catalogue's
// version: the dialog's group lists, members and probe of it, not those of another table, a
// probe that joins or filters, or any other text.
TEST(OdbcText, OnlyTheDialogsTextsOfTheCatalogueTableReadItAlone) {
    const struct {
        const char* text;
        bool alone;
    } cases[] = {
        {"SELECT First 10 Skip 0 * FROM PRODUCT", true},
        {"select first 10 skip 0 * from product", true},
        {"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1", true},
        {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,2)='AB' ORDER BY PROD_NAME", true},
        {"SELECT * FROM OTHER WHERE SUBSTR(PROD_NAME,1,2)='AB' ORDER BY PROD_NAME", false},
        {"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCTS GROUP BY SUBSTR(PROD_ID,1,1)", false},
        {"SELECT First 10 Skip 0 * FROM PRODUCT, OTHER", false},
        {"SELECT First 10 Skip 0 * FROM PRODUCT WHERE PROD_ID > (SELECT max(k) FROM OTHER)", false},
        {"SELECT First 10 Skip 0 * FROM PRODUCT; DELETE FROM PRODUCT", false},
        {"SELECT * FROM PRODUCT", false},
        {"SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgresCatalogueVersion::ReadsTheCatalogueAlone(RequestPlan::Of(c.text, -1)), c.alone) << c.text;
}

TEST(OdbcText, ArrayLiteralsOfTheStatisticsAreReadAsPostgreSQLWritesThem) {
    using Elements = std::optional<std::vector<std::string>>;
    const struct {
        const char* literal;
        Elements elements;
    } cases[] = {
        {"", std::vector<std::string>{}},  // a null array: no list
        {"{}", std::vector<std::string>{}},
        {"{a,B-1,\xE4\xB9\x96}", std::vector<std::string>{"a", "B-1", "\xE4\xB9\x96"}},
        {"{\"a b\",\"x,y\",\"q\\\"\",\"b\\\\s\",\"\",\"NULL\"}",
         std::vector<std::string>{"a b", "x,y", "q\"", "b\\s", "", "NULL"}},
        {"{0.25,0.125}", std::vector<std::string>{"0.25", "0.125"}},
        {"{a,NULL}", std::nullopt},  // a null element
        {"{\"open}", std::nullopt},
        {"{a,}", std::nullopt},
        {"{a\"b}", std::nullopt},
        {"a,b", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PostgresColumnStatistics::ArrayElements(c.literal), c.elements) << c.literal;
}

TEST(OdbcText, AGroupsRowsAreEstimatedFromTheBucketsAndCommonValuesItHolds) {
    // 1,000 rows, a tenth null, 0.3 in two common values: the 600 others in 4 buckets of 150.
    const std::optional<PostgresColumnStatistics> s =
        PostgresColumnStatistics::From("{A1,A5,B2,B7,C}", "{A3,D}", "{0.2,0.1}", "0.1", "1000");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->RowsStartingWith("A"), 2 * 150 + 200);
    EXPECT_DOUBLE_EQ(s->RowsStartingWith("B"), 2 * 150);
    EXPECT_DOUBLE_EQ(s->RowsStartingWith("D"), 100);
    EXPECT_DOUBLE_EQ(s->RowsStartingWith("E"), 0);
    EXPECT_DOUBLE_EQ(s->RowsStartingWith(""), 5 * 150 + 300);
    // The least value known, cut to whole characters.
    EXPECT_EQ(s->LeastPrefix(1), "A");
    EXPECT_EQ(PostgresColumnStatistics::From("{\xE4\xB9\x96x,\xE4\xB9\x97}", "{\xE4\xB9\x96a}", "{0.1}", "0", "100")->LeastPrefix(2),
              "\xE4\xB9\x96a");
    EXPECT_EQ(s->LeastPrefix(9), "A1");
    EXPECT_FALSE(s->LeastPrefix(0));
    // Never analysed (reltuples -1), a column of no statistics, junk: nothing.
    EXPECT_FALSE(PostgresColumnStatistics::From("{A1,B2}", "", "", "0", "-1"));
    EXPECT_FALSE(PostgresColumnStatistics::From("", "", "", "", "1000"));
    EXPECT_FALSE(PostgresColumnStatistics::From("{A1,B2}", "{A}", "", "0", "1000"));
    EXPECT_FALSE(PostgresColumnStatistics::From("{A1,B2}", "", "", "x", "1000"));
    // A column of few values: no histogram, the common values only.
    const std::optional<PostgresColumnStatistics> few = PostgresColumnStatistics::From("", "{01,02}", "{0.5,0.5}", "0", "1e+06");
    ASSERT_TRUE(few);
    EXPECT_DOUBLE_EQ(few->RowsStartingWith("0"), 1e6);
}

TEST(OdbcText, AGroupsRangeIsCutIntoPiecesThatJoinIntoIt) {
    PostgresPrefixIndex pattern{PostgresPrefixIndex::Kind::PatternOperators, true, std::nullopt};
    const RequestPlan members = RequestPlan::Of("SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,1)='A' ORDER BY PROD_NAME", -1);
    const std::string head = "SELECT * FROM PRODUCT WHERE PROD_NAME ~>=~ ";
    const std::string end = "(left('A', -1) || chr(66))";
    // Repeated cuts, one outside the range, one equal to the key and one with a backslash are
    // left out; a quote is doubled.
    EXPECT_EQ(PostgresPlanner::MemberParts(members, pattern, {"A", "AB", "AB", "B", "AC\\x", "AD'E"}),
              (std::vector<std::string>{head + "'A' AND PROD_NAME ~<~ 'AB' ORDER BY PROD_NAME",
                                        head + "'AB' AND PROD_NAME ~<~ 'AD''E' ORDER BY PROD_NAME",
                                        head + "'AD''E' AND PROD_NAME ~<~ " + end + " ORDER BY PROD_NAME"}));
    EXPECT_TRUE(PostgresPlanner::MemberParts(members, pattern, {"A", "B"}).empty());
    EXPECT_TRUE(PostgresPlanner::MemberParts(members, pattern, {}).empty());
    // Only where the field's order is the range's byte order, and for a key of n characters.
    PostgresPrefixIndex collated = pattern;
    collated.byteOrder = false;
    EXPECT_TRUE(PostgresPlanner::MemberParts(members, collated, {"AB"}).empty());
    EXPECT_FALSE(PostgresPlanner::MemberCutsSql(members, collated, 3, 5000));
    const RequestPlan shortKey = RequestPlan::Of("SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,2)='A' ORDER BY PROD_NAME", -1);
    EXPECT_TRUE(PostgresPlanner::MemberParts(shortKey, pattern, {"AB"}).empty());
    EXPECT_FALSE(PostgresPlanner::MemberCutsSql(shortKey, pattern, 3, 5000));
    EXPECT_FALSE(PostgresPlanner::MemberCutsSql(members, PostgresPrefixIndex{}, 3, 5000));
    EXPECT_FALSE(PostgresPlanner::MemberCutsSql(members, pattern, 1, 5000));
    // A list's first group: the least prefix in byte order, only where the members' range serves.
    const RequestPlan groups = RequestPlan::Of("SELECT SUBSTR(PROD_NAME,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,2) ORDER BY 1", -1);
    EXPECT_EQ(PostgresPlanner::FirstKeySql(groups, pattern),
              "SELECT SUBSTR(PROD_NAME,1,2) FROM PRODUCT WHERE PROD_NAME IS NOT NULL ORDER BY PROD_NAME USING ~<~ LIMIT 1");
    EXPECT_FALSE(PostgresPlanner::FirstKeySql(groups, collated));
    EXPECT_FALSE(PostgresPlanner::FirstKeySql(members, pattern));
    const std::optional<std::string> cuts = PostgresPlanner::MemberCutsSql(members, pattern, 3, 5000);
    ASSERT_TRUE(cuts);
    EXPECT_NE(cuts->find("ORDER BY PROD_NAME USING ~<~ OFFSET"), std::string::npos) << *cuts;
}
