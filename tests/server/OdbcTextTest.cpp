// The text handling the ODBC backend needs: where a statement ends, the names a select list
// writes, and connection strings without their password.
#include <gtest/gtest.h>

#include "server/odbc/ColumnNames.h"
#include "server/odbc/ConnectionText.h"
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
