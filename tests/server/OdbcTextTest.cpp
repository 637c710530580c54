// The text handling the ODBC backend needs: where a statement ends, the names a select list
// writes, connection strings without their password, and which texts read the catalogue alone.
#include <gtest/gtest.h>

#include "server/odbc/ColumnNames.h"
#include "server/odbc/ConnectionText.h"
#include "server/odbc/PostgresCatalogueVersion.h"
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
