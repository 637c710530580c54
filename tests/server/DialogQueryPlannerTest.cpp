// The planner's texts give SQLite's own answer to the dialog's texts: each planned text is run
// beside the original on real SQLite, on a table of edge cases and on every key of a sample
// database, and the columns, rows, counts and (where the text orders them) the order compared.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/DialogTexts.h"
#include "server/sqlite/DialogQueryPlanner.h"
#include "tools/sampledb/SampleDb.h"

namespace {

// A text as the server recognises it before it plans it.
RequestPlan PlanOf(const std::string& text) { return RequestPlan::Of(text, -1, DialogQueryPlanner::IsKeyword); }

// The member text the planner gives after a text of groups; nothing after any other text.
std::optional<std::string> FirstMemberText(const DialogQueryPlanner& planner, const std::string& text) {
    RequestPlan plan = PlanOf(text);
    if (plan.kind != RequestPlan::Kind::GroupList) return std::nullopt;
    std::optional<RequestPlan> members = planner.FirstMembers(plan.group);
    if (!members) return std::nullopt;
    return members->text;
}

struct Value {
    int type = SQLITE_NULL;
    std::string bytes;  // text, blob, or the number printed
    bool operator==(const Value& o) const { return type == o.type && bytes == o.bytes; }
    bool operator<(const Value& o) const { return type != o.type ? type < o.type : bytes < o.bytes; }
};
using Row = std::vector<Value>;

// What the server reads of a result: column names, declared types, origin tables and the values.
struct Answer {
    std::string error;
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

class Database {
public:
    Database() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    ~Database() { sqlite3_close(db_); }
    sqlite3* Get() const { return db_; }

    void Exec(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    }

    Answer Run(const std::string& sql) const {
        Answer a;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            a.error = sqlite3_errmsg(db_);
            return a;
        }
        int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            const char* declared = sqlite3_column_decltype(s, i);
            const char* table = sqlite3_column_table_name(s, i);
            a.columns.push_back(std::string(sqlite3_column_name(s, i)) + " : " + (declared ? declared : "-") + " : " +
                                (table ? table : "-"));
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < n; ++i) {
                Value v;
                v.type = sqlite3_column_type(s, i);
                if (v.type != SQLITE_NULL) {
                    const void* p = v.type == SQLITE_BLOB ? sqlite3_column_blob(s, i) : sqlite3_column_text(s, i);
                    v.bytes.assign(static_cast<const char*>(p ? p : ""), static_cast<size_t>(sqlite3_column_bytes(s, i)));
                }
                row.push_back(v);
            }
            a.rows.push_back(row);
        }
        if (rc != SQLITE_DONE) a.error = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        return a;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string Literal(const std::string& value) { return DialogTexts::StringLiteral(value); }

// The dialog's texts, as it writes them.
using DialogTexts::GroupEnding;
std::string GroupText(const std::string& field, const std::string& length, GroupEnding ending) {
    return DialogTexts::WriteGroupText("PRODUCT", field, length, ending);
}
const GroupEnding kEndings[] = {GroupEnding::OrderBy1, GroupEnding::OrderBy1MixedCase, GroupEnding::None};

std::string MemberText(const std::string& field, const std::string& length, const std::string& key) {
    return DialogTexts::WriteMemberText("PRODUCT", field, length, key);
}

// orderColumn: the column whose values the text orders by (-1: none). Rows with equal values
// there may come in any order, as SQL leaves them.
void ExpectSameAnswer(const Database& db, const std::string& original, const std::string& planned, int orderColumn) {
    Answer want = db.Run(original), got = db.Run(planned);
    ASSERT_EQ(got.error, want.error) << original << "\n" << planned;
    ASSERT_EQ(got.columns, want.columns) << original;
    ASSERT_EQ(got.rows.size(), want.rows.size()) << original;
    if (orderColumn >= 0) {
        for (size_t r = 0; r < want.rows.size(); ++r)
            ASSERT_EQ(got.rows[r][size_t(orderColumn)], want.rows[r][size_t(orderColumn)]) << original << " row " << r;
    }
    std::sort(want.rows.begin(), want.rows.end());
    std::sort(got.rows.begin(), got.rows.end());
    EXPECT_EQ(got.rows, want.rows) << original;
}

int ColumnIndex(const Database& db, const std::string& field) {
    Answer a = db.Run("SELECT * FROM PRODUCT LIMIT 0");
    for (size_t i = 0; i < a.columns.size(); ++i)
        if (a.columns[i].rfind(field + " : ", 0) == 0) return int(i);
    ADD_FAILURE() << field;
    return -1;
}

// Checks the planner on one text: the same answer when it plans it; whether it should.
void Check(const Database& db, const DialogQueryPlanner& planner, const std::string& text, int orderColumn,
           bool planned) {
    std::optional<std::string> plan = planner.Plan(PlanOf(text));
    EXPECT_EQ(plan.has_value(), planned) << text;
    if (plan) ExpectSameAnswer(db, text, *plan, orderColumn);
}

// A small PRODUCT of awkward values. PROD_ID and PROD_NAME are binary text columns with an index
// (PROD_NAME holds nulls, an empty text and a blob); their CJK values include characters whose
// second byte in Big5 is a backslash (許功蓋) or '|' (四會) and one outside the BMP, and ASCII
// backslashes and bars. CODE is NOCASE (with a binary index); LABEL is binary but has only a
// NOCASE index; QTY is a number; RAW has no declared type.
class EdgeCases : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(
            "CREATE TABLE PRODUCT (PROD_ID VARCHAR(20) NOT NULL PRIMARY KEY, PROD_NAME VARCHAR(50), "
            "CODE VARCHAR(10) COLLATE NOCASE, QTY INTEGER, LABEL TEXT, RAW);"
            "CREATE INDEX P_NAME ON PRODUCT (PROD_NAME); CREATE INDEX P_CODE ON PRODUCT (CODE COLLATE BINARY);"
            "CREATE INDEX P_QTY ON PRODUCT (QTY); CREATE INDEX P_LABEL ON PRODUCT (LABEL COLLATE NOCASE);"
            "CREATE INDEX P_RAW ON PRODUCT (RAW)");
        const char* const ids[] = {"A", "A1", "A10", "A1'", "A'1", "A''", "a1", "AB", "ABC", "ABCD", "B", "",
                                   "許功", "許x", "功能", "四會", "四", "會計", "中文字", "Z9-1",
                                   "A\\1", "A|", "𠀋", "𠀋x"};
        const char* const names[] = {"許功蓋", nullptr, "", "統一鮮奶", "統一", "統", "A'B", "a", "A", "ab",
                                     "四會", nullptr, "功", "Ab", "abc", "中", "x", "統一麥香", "'", "''",
                                     "A|B", "\\", "𠀋", nullptr};
        for (size_t i = 0; i < sizeof ids / sizeof *ids; ++i) {
            std::string name = names[i] ? Literal(names[i]) : "NULL";
            std::string code = Literal(i % 3 ? "ab" : i % 2 ? "AB" : "Ab1");
            std::string qty = i % 4 ? std::to_string(i * 37) : "NULL";
            db.Exec("INSERT INTO PRODUCT VALUES (" + Literal(ids[i]) + "," + name + "," + code + "," + qty + "," + code +
                    "," + (i % 2 ? qty : code) + ")");
        }
        db.Exec("INSERT INTO PRODUCT VALUES ('BLOB', X'E7B5B1', 'x', 1, 'x', X'41')");  // a blob in a text column
    }

    std::vector<std::string> Keys(const std::string& field, const std::string& length) {
        std::vector<std::string> keys = {"", "'", "A'", "A''", "A", "A1", "AB", "ABCD", "a", "許", "許功", "功",
                                         "四", "統一", "統", "中文", "x", "ab", "A\\", "A|", "\\", "|", "𠀋"};
        for (const Row& row : db.Run(GroupText(field, length, GroupEnding::None)).rows)
            if (row[0].type == SQLITE_TEXT) keys.push_back(row[0].bytes);
        return keys;
    }

    Database db;
};

TEST_F(EdgeCases, PrefixTextsOnIndexedBinaryTextColumnsGiveSqlitesAnswer) {
    DialogQueryPlanner planner(db.Get(), 1);
    for (const char* field : {"PROD_ID", "PROD_NAME"}) {
        int order = ColumnIndex(db, field);
        for (const char* length : {"1", "2", "3", "+2", "02", "7"}) {
            for (GroupEnding ending : kEndings)
                Check(db, planner, GroupText(field, length, ending), ending == GroupEnding::None ? -1 : 0, true);
            long n = std::stol(length);
            for (const std::string& key : Keys(field, length)) {
                // Characters, as SUBSTR counts them: a key longer than n matches nothing and is left alone.
                long characters = 0;
                for (unsigned char c : key) characters += (c & 0xC0) != 0x80;
                Check(db, planner, MemberText(field, length, key), order, characters <= n);
            }
        }
    }
}

// The names the planned texts use for themselves cannot be those of the table or its fields.
TEST_F(EdgeCases, ATableGAndAFieldKAreCountedRight) {
    db.Exec("CREATE TABLE G (K VARCHAR(10), C VARCHAR(10)); CREATE INDEX G_K ON G (K); CREATE INDEX G_C ON G (C)");
    for (const char* value : {"A1", "A2", "A3", "B1", "B2", "C", "C", "D10", "D11", "E"})
        db.Exec("INSERT INTO G VALUES (" + Literal(value) + ", " + Literal(value) + ")");
    DialogQueryPlanner planner(db.Get(), 1);
    for (const char* field : {"K", "C"})
        for (const char* length : {"1", "2"})
            for (GroupEnding ending : kEndings)
                Check(db, planner, DialogTexts::WriteGroupText("G", field, length, ending),
                      ending == GroupEnding::None ? -1 : 0, true);
}

TEST_F(EdgeCases, OtherColumnsLengthsAndShapesRunAsWritten) {
    DialogQueryPlanner planner(db.Get(), 1);
    // A NOCASE column, a binary one with only a NOCASE index, a number, a column without type;
    // lengths of 0 or less.
    struct Case {
        const char* field;
        const char* length;
    };
    for (Case c : {Case{"CODE", "2"}, Case{"LABEL", "2"}, Case{"QTY", "1"}, Case{"RAW", "1"}, Case{"PROD_ID", "0"},
                   Case{"PROD_ID", "-1"}, Case{"PROD_NAME", "-2"}, Case{"NOSUCH", "1"}}) {
        for (GroupEnding ending : kEndings) Check(db, planner, GroupText(c.field, c.length, ending), -1, false);
        for (const char* key : {"", "ab", "AB", "1", "A"}) Check(db, planner, MemberText(c.field, c.length, key), -1, false);
    }
    // Anything but the whole comparison the dialog writes.
    for (const char* text : {
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A'||'1' ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE NOT SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE (SUBSTR(PROD_ID,1,2)='A1') ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_NAME",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' OR PROD_ID='B' ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID DESC",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,2,2)='1' ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1 ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)=\"A1\" ORDER BY PROD_ID",
             "SELECT * FROM PRODUCT WHERE SUBSTR(NULL,1,2)='A1' ORDER BY NULL",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,3) ORDER BY 1",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,2) ORDER BY 1",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1 DESC",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) order by 2",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1;",
             "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT WHERE QTY > 1 GROUP BY SUBSTR(PROD_ID,1,2)",
             "SELECT SUBSTR(PROD_ID,1,) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,)",
         })
        Check(db, planner, text, -1, false);
    // A text that SQLite would end at a NUL.
    std::string withNul = MemberText("PROD_ID", "2", "A1");
    withNul.insert(withNul.find("A1"), 1, '\0');
    EXPECT_FALSE(planner.Plan(PlanOf(withNul)).has_value());
}

TEST_F(EdgeCases, AViewOrAnUnindexedColumnRunsAsWritten) {
    db.Exec("CREATE TABLE PLAIN (PROD_ID VARCHAR(20), PROD_NAME VARCHAR(50)); INSERT INTO PLAIN SELECT PROD_ID, "
            "PROD_NAME FROM PRODUCT; CREATE INDEX PLAIN_PART ON PLAIN (PROD_ID) WHERE PROD_ID > 'A';"
            "CREATE VIEW V AS SELECT * FROM PRODUCT");
    DialogQueryPlanner planner(db.Get(), 1);
    for (const char* table : {"PLAIN", "V"}) {
        std::string member = "SELECT * FROM " + std::string(table) + " WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID";
        EXPECT_FALSE(planner.Plan(PlanOf(member)).has_value()) << member;
    }
}

// After a group text the dialog asks for the members of the first group of the list it got:
// the member text it would write for that group, from SQLite's own answer to the group text.
// None where the list begins with the null group (or holds none), or no index serves the field.
TEST_F(EdgeCases, TheFirstMemberTextIsTheDialogsTextForTheFirstGroupOfTheList) {
    DialogQueryPlanner planner(db.Get(), 1);
    for (const char* field : {"PROD_ID", "PROD_NAME", "CODE", "QTY", "NOSUCH"}) {
        for (const char* length : {"1", "2", "+2", "02", "7", "0", "-1"}) {
            const bool served = (std::string(field) == "PROD_ID" || std::string(field) == "PROD_NAME") && std::stol(length) > 0;
            for (GroupEnding ending : kEndings) {
                const std::string group = GroupText(field, length, ending);
                std::optional<std::string> expected;
                const Answer list = db.Run(GroupText(field, length, GroupEnding::OrderBy1));
                if (served && !list.rows.empty() && list.rows[0][0].type == SQLITE_TEXT)
                    expected = MemberText(field, length, list.rows[0][0].bytes);
                EXPECT_EQ(FirstMemberText(planner, group), expected) << group;
            }
        }
    }
    // The first group's key with a quote in it, and the list of a table with no row.
    db.Exec("DELETE FROM PRODUCT WHERE PROD_ID < 'A'''");
    EXPECT_EQ(FirstMemberText(planner, GroupText("PROD_ID", "2", GroupEnding::None)), MemberText("PROD_ID", "2", "A'"));
    db.Exec("DELETE FROM PRODUCT");
    EXPECT_EQ(FirstMemberText(planner, GroupText("PROD_ID", "1", GroupEnding::OrderBy1)), std::nullopt);
    EXPECT_EQ(FirstMemberText(planner, MemberText("PROD_ID", "1", "A")), std::nullopt);
}

// The planner keeps which index serves a field: what it kept must follow the schema, an index
// dropped or made after the last text, and a temporary table that shadows the product table
// once the connection says its schema may vary without the main schema cookie changing.
TEST_F(EdgeCases, WhatThePlannerKeptFollowsTheSchema) {
    DialogQueryPlanner planner(db.Get(), 1);
    const std::string group = GroupText("PROD_NAME", "1", GroupEnding::OrderBy1);
    const std::string member = MemberText("PROD_NAME", "1", "統");
    struct Step {
        const char* change;
        bool planned;
        const char* index;  // the index the planned group text names
    };
    for (Step step : {Step{"", true, "\"P_NAME\""}, Step{"DROP INDEX P_NAME", false, ""},
                      Step{"CREATE INDEX P_NAME_AGAIN ON PRODUCT (PROD_NAME)", true, "\"P_NAME_AGAIN\""},
                      Step{"DROP INDEX P_NAME_AGAIN; CREATE INDEX P_NAME_NOCASE ON PRODUCT (PROD_NAME COLLATE NOCASE)",
                           false, ""}}) {
        if (*step.change) db.Exec(step.change);
        Check(db, planner, group, 0, step.planned);
        Check(db, planner, member, ColumnIndex(db, "PROD_NAME"), step.planned);
        std::optional<std::string> plan = planner.Plan(PlanOf(group));
        if (plan) EXPECT_NE(plan->find(step.index), std::string::npos) << step.change << ": " << *plan;
    }
    // A temporary table of the same name leaves the main schema cookie as it was.
    DialogQueryPlanner shadowed(db.Get(), 1);
    const std::string byId = MemberText("PROD_ID", "1", "A");
    ASSERT_TRUE(shadowed.Plan(PlanOf(byId)).has_value());
    db.Exec("CREATE TEMP TABLE PRODUCT (PROD_ID VARCHAR(20) COLLATE NOCASE, PROD_NAME VARCHAR(50));"
            "INSERT INTO temp.PRODUCT VALUES ('a1', 'x'), ('A2', 'y')");
    shadowed.SchemaMayVary();
    Check(db, shadowed, byId, -1, false);
}

// The sample database: every key of lengths 1 to 4 of its indexed text fields.
class SampleDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new Database();
        SampleDbOptions options;
        options.rows = 2000;
        WriteSampleDatabase(db_->Get(), options);
    }
    static void TearDownTestSuite() { delete db_; }
    static Database* db_;
};
Database* SampleDatabase::db_ = nullptr;

TEST_F(SampleDatabase, EveryGroupAndEveryKeyOfLengthsOneToFour) {
    const Database& db = *db_;
    DialogQueryPlanner planner(db.Get(), 1);
    for (const char* field : {"PROD_ID", "PROD_NAME", "PROD_BARCODE"}) {
        int order = ColumnIndex(db, field);
        for (int n = 1; n <= 4; ++n) {
            std::string length = std::to_string(n);
            for (GroupEnding ending : kEndings)
                Check(db, planner, GroupText(field, length, ending), ending == GroupEnding::None ? -1 : 0, true);
            Answer groups = db.Run(GroupText(field, length, GroupEnding::None));
            ASSERT_FALSE(groups.rows.empty());
            for (const Row& group : groups.rows)
                Check(db, planner, MemberText(field, length, group[0].bytes), order, true);
        }
    }
}

TEST_F(SampleDatabase, PlannedTextsSeekInAnIndex) {
    const Database& db = *db_;
    DialogQueryPlanner planner(db.Get(), 1);
    for (const std::string& text :
         {GroupText("PROD_ID", "3", GroupEnding::None), GroupText("PROD_NAME", "1", GroupEnding::OrderBy1MixedCase),
          GroupText("PROD_BARCODE", "2", GroupEnding::OrderBy1), MemberText("PROD_ID", "2", "A1"),
          MemberText("PROD_NAME", "2", "統一"), MemberText("PROD_NAME", "3", "統一"), MemberText("PROD_BARCODE", "4", "4710")}) {
        std::optional<std::string> plan = planner.Plan(PlanOf(text));
        ASSERT_TRUE(plan.has_value()) << text;
        Answer steps = db.Run("EXPLAIN QUERY PLAN " + *plan);
        ASSERT_EQ(steps.error, "") << *plan;
        for (const Row& step : steps.rows) {
            const std::string& detail = step[3].bytes;
            EXPECT_NE(detail.rfind("SCAN PRODUCT", 0), 0u) << text << ": " << detail;  // no pass over the table
            if (detail.rfind("SEARCH PRODUCT", 0) == 0) {
                EXPECT_NE(detail.find("INDEX"), std::string::npos) << text << ": " << detail;
            }
        }
    }
}

TEST_F(SampleDatabase, AGroupOfARowOrTwoIsLeftToSqlitesSort) {
    DialogQueryPlanner planner(db_->Get());  // the server's own threshold
    EXPECT_TRUE(planner.Plan(PlanOf(GroupText("PROD_ID", "1", GroupEnding::OrderBy1MixedCase))).has_value());
    EXPECT_TRUE(planner.Plan(PlanOf(GroupText("PROD_NAME", "2", GroupEnding::OrderBy1MixedCase))).has_value());
    EXPECT_FALSE(planner.Plan(PlanOf(GroupText("PROD_ID", "9", GroupEnding::None))).has_value());  // one product a group
    EXPECT_TRUE(planner.Plan(PlanOf(MemberText("PROD_ID", "9", "A10000001"))).has_value());
}

}  // namespace
