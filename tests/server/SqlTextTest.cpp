// The server's text handling: FIRST/SKIP in SQLite's words, the log's escaping, blank texts.
#include <gtest/gtest.h>

#include "server/sql/SqlText.h"

TEST(SqlText, FirstAndSkipBecomeLimitAndOffset) {
    EXPECT_EQ(RewriteFirstSkip("SELECT First 10 Skip 0 * FROM PRODUCT"), "SELECT * FROM PRODUCT\nLIMIT 10 OFFSET 0");
    EXPECT_EQ(RewriteFirstSkip("select first 3 skip 2 * from T"), "select * from T\nLIMIT 3 OFFSET 2");
    EXPECT_EQ(RewriteFirstSkip("SELECT FIRST 5 * FROM T"), "SELECT * FROM T\nLIMIT 5");
    EXPECT_EQ(RewriteFirstSkip("SELECT SKIP 7 * FROM T"), "SELECT * FROM T\nLIMIT -1 OFFSET 7");
    EXPECT_EQ(RewriteFirstSkip("SELECT FIRST 1 * FROM T;  \r\n"), "SELECT * FROM T\nLIMIT 1;  \r\n");
    EXPECT_EQ(RewriteFirstSkip("  /* c */ Select\r\n FIRST 2\r\n SKIP 1 A -- note"),
              "  /* c */ Select A -- note\nLIMIT 2 OFFSET 1");
    EXPECT_EQ(RewriteFirstSkip("SELECT FIRST 10 DISTINCT A FROM T"), "SELECT DISTINCT A FROM T\nLIMIT 10");
    // "skip" as a column name after FIRST n.
    EXPECT_EQ(RewriteFirstSkip("SELECT FIRST 4 skip FROM T"), "SELECT skip FROM T\nLIMIT 4");
}

// The limit must end the first statement wherever comments, literals and semicolons stand.
TEST(SqlText, LimitEndsTheStatementPastCommentsAndLiterals) {
    struct Case {
        const char* text;
        const char* rewritten;
    };
    const Case cases[] = {
        // An unterminated block comment would swallow a limit put after it.
        {"SELECT FIRST 2 * FROM PRODUCT /* note", "SELECT * FROM PRODUCT\nLIMIT 2 /* note"},
        {"SELECT FIRST 2 * FROM T /* a */ -- b\n /* c", "SELECT * FROM T\nLIMIT 2 /* a */ -- b\n /* c"},
        {"SELECT FIRST 2 * FROM T /* closed */", "SELECT * FROM T /* closed */\nLIMIT 2"},
        // A trailing semicolon, then blanks and comments: the limit goes before the semicolon.
        {"SELECT FIRST 2 * FROM PRODUCT; -- note", "SELECT * FROM PRODUCT\nLIMIT 2; -- note"},
        {"SELECT FIRST 2 SKIP 3 * FROM T ; /* x */ ;\r\n", "SELECT * FROM T\nLIMIT 2 OFFSET 3 ; /* x */ ;\r\n"},
        {"SELECT FIRST 2 * FROM T; /* open", "SELECT * FROM T\nLIMIT 2; /* open"},
        // A second statement stays second, for the database to refuse.
        {"SELECT FIRST 1 * FROM T; DELETE FROM T", "SELECT * FROM T\nLIMIT 1; DELETE FROM T"},
        // Semicolons, comment marks and FIRST inside literals are text.
        {"SELECT FIRST 2 * FROM T WHERE A = 'x; FIRST 9 -- /*'", "SELECT * FROM T WHERE A = 'x; FIRST 9 -- /*'\nLIMIT 2"},
        {"SELECT FIRST 2 \"a;b\", [c;d], `e;f` FROM T; -- z", "SELECT \"a;b\", [c;d], `e;f` FROM T\nLIMIT 2; -- z"},
        {"SELECT FIRST 2 * FROM T WHERE A = 'it''s;' /* c", "SELECT * FROM T WHERE A = 'it''s;'\nLIMIT 2 /* c"},
        {"SELECT FIRST 2 * FROM T WHERE A = '/*' -- c", "SELECT * FROM T WHERE A = '/*' -- c\nLIMIT 2"},
        {"SELECT FIRST 2 * FROM T WHERE A = '--'; /* c", "SELECT * FROM T WHERE A = '--'\nLIMIT 2; /* c"},
        // What SQLite does not take for a blank stays in the comment that holds it.
        {"SELECT FIRST 2 * FROM T -- note\v", "SELECT * FROM T -- note\v\nLIMIT 2"},
        {"SELECT FIRST 2 * FROM T -- note\v\n", "SELECT * FROM T -- note\v\nLIMIT 2\n"},
        // The "(...)" of a named parameter runs to its ')' whatever it holds; a '$' inside a
        // name starts none.
        {"SELECT FIRST 2 * FROM T WHERE :k(') IS NULL OR 'x' /* '", "SELECT * FROM T WHERE :k(') IS NULL OR 'x'\nLIMIT 2 /* '"},
        {"SELECT FIRST 2 $a::b(/*) FROM T -- c", "SELECT $a::b(/*) FROM T -- c\nLIMIT 2"},
        {"SELECT FIRST 2 @p(;), #q FROM T;", "SELECT @p(;), #q FROM T\nLIMIT 2;"},
        {"SELECT FIRST 2 a$b('x') FROM T", "SELECT a$b('x') FROM T\nLIMIT 2"},
        // A string that never closes is left to the database to refuse.
        {"SELECT FIRST 2 * FROM T WHERE A = 'open", "SELECT FIRST 2 * FROM T WHERE A = 'open"},
        {"SELECT FIRST 2 * FROM [open", "SELECT FIRST 2 * FROM [open"},
    };
    for (const Case& c : cases) EXPECT_EQ(RewriteFirstSkip(c.text), c.rewritten) << c.text;
}

TEST(SqlText, OtherTextsStayAsTheyAre) {
    for (const char* text : {"SELECT * FROM PRODUCT", "SELECT FIRSTNAME FROM T", "SELECT first FROM T",
                             "SELECT First x * FROM T", "SELECT FIRST -1 * FROM T", "SELECT FIRST 1a * FROM T",
                             "SELECT SKIP FROM T", "UPDATE T SET FIRST 1", "SELECT*FROM T", "", "  ",
                             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1"})
        EXPECT_EQ(RewriteFirstSkip(text), text);
}

TEST(SqlText, LogFieldsEscapeBackslashAndLineBreaks) {
    EXPECT_EQ(EscapeLogField("a\\b\tc\r\nd"), "a\\\\b\\tc\\r\\nd");
    EXPECT_EQ(EscapeLogField("中文 'x'"), "中文 'x'");
    EXPECT_EQ(EscapeLogField(""), "");
}

TEST(SqlText, BlankTexts) {
    EXPECT_TRUE(IsBlankSql(""));
    EXPECT_TRUE(IsBlankSql(" ; \r\n -- c\n /* x */ ;"));
    EXPECT_FALSE(IsBlankSql("; SELECT 1"));
    EXPECT_TRUE(IsBlankSql("/* unterminated"));
}
