// A whole-table scan read in rowid ranges on several connections gives the packet of the same
// text read on one: byte for byte, failures included. Texts that must not be read so (another
// order, a limit, an aggregate, a second cursor, the table named past the view of a range, a
// function with a value of its own) are read whole, and give the same packet too.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "platform/Exception.h"
#include "server/sqlite/ProductDatabase.h"
#include "server/sql/SqlTokens.h"
#include "server/sqlite/ScanSplitter.h"
#include "tools/sampledb/SampleDb.h"

namespace {

constexpr size_t kSmallParts = 100;  // the test's tables have a few thousand rows
constexpr size_t kSmallKeyParts = 20;
constexpr size_t kSmallPartsAhead = 2;  // the first groups of the test's lists hold a few rows
constexpr size_t kNeverSplit = std::numeric_limits<size_t>::max();

class ScanSplit : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "scan-split-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".db";
        SampleDbOptions options;
        options.rows = 3000;
        MakeSampleDatabase(path_, options);
        Exec("CREATE TABLE SPARSE (K INTEGER PRIMARY KEY, V VARCHAR(10), N INTEGER);"
             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2500)"
             " INSERT INTO SPARSE SELECT i * i * 37, 'v' || i, i FROM s;"
             "CREATE TABLE SHADOW (rowid VARCHAR(10), V INTEGER);"
             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000)"
             " INSERT INTO SHADOW SELECT printf('%05d', 2000 - i), i FROM s;"
             // row 1,700 holds a value no Integer column can take, row 1,900 one abs() refuses
             "CREATE TABLE WIDE (ID INTEGER, N INTEGER);"
             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2400)"
             " INSERT INTO WIDE SELECT i, CASE i WHEN 1700 THEN 5000000000 WHEN 1900 THEN -9223372036854775807 - 1"
             " ELSE i END FROM s;");
    }
    void TearDown() override { std::remove(path_.c_str()); }

    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // The packet (or the failure) of sql, and how many parts it was read in.
    struct Read {
        std::vector<uint8_t> packet;
        long rows = 0;
        std::string error;
        size_t parts = 0;
    };
    static Read ReadWith(ProductDatabase& db, const std::string& sql, long count = -1) {
        Read read;
        try {
            QueryResult result = db.Run(sql, count);
            read.packet = std::move(result.packet);
            read.rows = result.rows;
        } catch (const Exception& e) {
            read.error = e.Message();
        }
        read.parts = db.PartsOfLastRun();
        return read;
    }

    struct Case {
        const char* sql;
        bool split;  // read in parts
    };
    // Each text gives through `split` the packet (or failure) it gives read whole.
    static void ExpectTheWholeTextsPackets(ProductDatabase& split, ProductDatabase& whole, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Read parts = ReadWith(split, c.sql), one = ReadWith(whole, c.sql);
            EXPECT_EQ(one.parts, 1u) << c.sql;
            EXPECT_EQ(parts.parts > 1, c.split) << c.sql;
            EXPECT_EQ(parts.error, "") << c.sql;
            EXPECT_EQ(parts.rows, one.rows) << c.sql;
            EXPECT_TRUE(parts.packet == one.packet) << c.sql;
        }
    }

    std::string path_;
};

TEST_F(ScanSplit, PartsGiveThePacketOfTheWholeTextAndOnlyPlainScansAreSplit) {
    const std::vector<Case> cases = {
        {"SELECT * FROM PRODUCT", true},
        {"SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'", true},
        {"select PROD_ID, PROD_NAME, PACK1_QTY from product where PROD_NAME like '%茶%' or PACK1_QTY > 3", true},
        {"SELECT * FROM \"PRODUCT\" WHERE SUBSTR(PROD_BARCODE,1,3) <> '471' AND HI_ITEMID IN ('01','03')", true},
        {"WITH c AS (SELECT * FROM PRODUCT) SELECT * FROM c WHERE HI_ITEMID = '01'", true},
        {"SELECT * FROM SPARSE WHERE N % 3 = 0", true},  // rowids spread far apart
        {"SELECT * FROM PRODUCT WHERE HI_ITEMID = 'none'", true},  // no row at all
        {"SELECT * FROM main.PRODUCT WHERE HI_ITEMID = '02'", false},  // past the view of a range
        {"SELECT * FROM PRODUCT ORDER BY PROD_NAME", false},
        {"SELECT * FROM PRODUCT LIMIT 2000", false},
        {"SELECT COUNT(*) FROM PRODUCT", false},
        {"SELECT DISTINCT HI_ITEMID FROM PRODUCT", false},
        {"SELECT * FROM PRODUCT WHERE PROD_ID >= 'B'", false},  // read through the key's index
        {"SELECT * FROM PRODUCT WHERE rowid > 10", false},
        {"SELECT * FROM PRODUCT WHERE PROD_ID IN (SELECT PROD_ID FROM PRODUCT WHERE HI_ITEMID = '02')", false},
        {"SELECT * FROM PRODUCT WHERE random() IS NOT NULL", false},
        {"SELECT PROD_ID || '!' FROM PRODUCT", false},  // typed by its first value
        {"SELECT * FROM SHADOW WHERE V > 5", false},    // its rowid is a column
    };
    ProductDatabase split(path_, kSmallParts, kSmallKeyParts), whole(path_, kNeverSplit, kNeverSplit);
    ExpectTheWholeTextsPackets(split, whole, cases);
    // A connection keeps its parts' connections and their views for the next texts.
    for (int again = 0; again < 2; ++again) {
        const Read parts = ReadWith(split, cases[1].sql);
        EXPECT_GT(parts.parts, 1u);
        EXPECT_TRUE(parts.packet == ReadWith(whole, cases[1].sql).packet);
    }
    // A Count the rows may exceed is read whole; one they cannot, in parts.
    const Read first = ReadWith(split, cases[1].sql, 10), all = ReadWith(split, cases[1].sql, 1L << 30);
    EXPECT_EQ(first.parts, 1u);
    EXPECT_TRUE(first.packet == ReadWith(whole, cases[1].sql, 10).packet);
    EXPECT_GT(all.parts, 1u);
    EXPECT_TRUE(all.packet == ReadWith(whole, cases[1].sql).packet);
}

TEST_F(ScanSplit, AMemberTextIsReadInKeyRangesWithTheRowsOfOneKeyInOnePart) {
    // Many rows share a name: a cut at a key keeps all of them in the part after it, in the
    // index's order. Keys of fewer characters than the prefix length, and texts the planner leaves
    // as written, are read whole.
    Exec("UPDATE PRODUCT SET PROD_NAME = '統一' || (rowid % 7) WHERE rowid % 3 = 0;"
         "UPDATE PRODUCT SET PROD_NAME = '統一' WHERE rowid % 5 = 0;"
         "UPDATE PRODUCT SET PROD_NAME = NULL WHERE rowid % 11 = 0");
    const std::vector<Case> cases = {
        {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,1)='統' ORDER BY PROD_NAME", true},
        {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,2)='統一' ORDER BY PROD_NAME", true},
        {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID", true},
        {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,3)='統一' ORDER BY PROD_NAME", false},  // a shorter key
        {"SELECT * FROM PRODUCT WHERE SUBSTR(HI_ITEMID,1,1)='0' ORDER BY HI_ITEMID", false},   // no index
    };
    ProductDatabase split(path_, kSmallParts, kSmallKeyParts), whole(path_, kNeverSplit, kNeverSplit);
    ExpectTheWholeTextsPackets(split, whole, cases);
    // A Count below the rows is read whole.
    const Read first = ReadWith(split, cases[0].sql, 7);
    EXPECT_EQ(first.parts, 1u);
    EXPECT_TRUE(first.packet == ReadWith(whole, cases[0].sql, 7).packet);
}

// A group text comes with the result of the member text the dialog sends next, for the first
// group of the list: the packet that text gives when it is asked for, byte for byte.
TEST_F(ScanSplit, AGroupTextComesWithTheMembersOfItsFirstGroup) {
    Exec("UPDATE PRODUCT SET PROD_NAME = 'A''s ' || PROD_NAME WHERE rowid % 4 = 0");  // the first key holds a quote
    ProductDatabase ahead(path_, kSmallParts, kSmallKeyParts, kSmallPartsAhead), whole(path_, kNeverSplit, kNeverSplit);
    struct Case {
        const char* field;
        const char* length;
        const char* ending;
    };
    for (Case c : {Case{"PROD_ID", "1", ") ORDER BY 1"}, Case{"PROD_ID", "2", ") Order by 1"}, Case{"PROD_ID", "+1", ")"},
                   Case{"PROD_NAME", "2", ") ORDER BY 1"}, Case{"PROD_BARCODE", "3", ")"}}) {
        const std::string f = c.field, n = c.length;
        const std::string group = "SELECT SUBSTR(" + f + ",1," + n + ") AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(" + f +
                                  ",1," + n + c.ending;
        const QueryResult list = ahead.Run(group, -1);
        EXPECT_TRUE(list.packet == ReadWith(whole, group).packet) << group;
        ASSERT_TRUE(list.following.has_value()) << group;
        std::string key(DataPacket::Decode(list.packet).Text(0, 0)), literal;
        for (char ch : key) literal += ch == '\'' ? "''" : std::string(1, ch);
        EXPECT_EQ(list.following->text,
                  "SELECT * FROM PRODUCT WHERE SUBSTR(" + f + ",1," + n + ")='" + literal + "' ORDER BY " + f);
        EXPECT_EQ(list.following->count, -1);
        const Read members = ReadWith(whole, list.following->text);
        EXPECT_GT(members.rows, 0) << list.following->text;
        EXPECT_EQ(list.following->rows, members.rows) << list.following->text;
        EXPECT_TRUE(list.following->packet == members.packet) << list.following->text;
    }
    // Other texts come alone: a member text, a free one, a group text of a field without an index.
    for (const char* sql : {"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID", "SELECT * FROM PRODUCT",
                            "SELECT SUBSTR(HI_ITEMID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(HI_ITEMID,1,1) ORDER BY 1"})
        EXPECT_FALSE(ahead.Run(sql, -1).following.has_value()) << sql;
    // So does a list whose first group has fewer rows than two parts: they are read soon enough.
    ProductDatabase large(path_, kSmallParts, kSmallKeyParts, 500);
    EXPECT_FALSE(large.Run("SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1)", -1)
                     .following.has_value());
}

// A group list is counted in parts, each part the whole groups between two keys of the field:
// the list is the one the text gives as written, every key and count, wherever the parts begin
// (a key that begins longer ones, a value shorter than the prefix), with the blobs last and the
// first group's members read beside it; and with the null group and the empty text first.
TEST_F(ScanSplit, AGroupListCountedInPartsIsTheListOfTheTextAsWritten) {
    Exec("CREATE TABLE GL (V VARCHAR(20), N INTEGER); CREATE INDEX GL_V ON GL (V);"
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 6000) INSERT INTO GL SELECT"
         " CASE WHEN i % 1009 = 0 THEN X'6162' ELSE"
         " char(97 + (i * 7) % 5) || CASE WHEN i % 3 = 0 THEN '' ELSE char(97 + (i * 11) % 4) END"
         " || CASE WHEN i % 7 < 3 THEN char(32113 + i % 2) ELSE '' END END, i FROM s;"
         "CREATE TABLE EMPTY (V VARCHAR(20)); CREATE INDEX EMPTY_V ON EMPTY (V);"
         "CREATE TABLE ONE (V VARCHAR(20)); CREATE INDEX ONE_V ON ONE (V); INSERT INTO ONE VALUES ('x');"
         "CREATE TABLE HALFNULL (V VARCHAR(20)); CREATE INDEX HALFNULL_V ON HALFNULL (V);"
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000)"
         " INSERT INTO HALFNULL SELECT CASE WHEN i % 2 = 0 THEN NULL WHEN i % 3 = 0 THEN 'y' WHEN i % 7 = 0 THEN '' ELSE 'z' END"
         " FROM s;");
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The keys and counts SQLite gives for the text as written.
    auto asWritten = [&](const std::string& sql) {
        std::vector<std::pair<std::string, long>> rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(plain, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            rows.emplace_back(key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(s, 0))) : "(null)",
                              static_cast<long>(sqlite3_column_int64(s, 1)));
        }
        sqlite3_finalize(s);
        return rows;
    };
    auto decoded = [](const std::vector<uint8_t>& packet) {
        std::vector<std::pair<std::string, long>> rows;
        DataPacket p = DataPacket::Decode(packet);
        for (size_t r = 0; r < p.RowCount(); ++r)
            rows.emplace_back(p.IsNull(r, 0) ? "(null)" : std::string(p.Text(r, 0)), p.Integer(r, 1));
        return rows;
    };
    auto groupText = [](const std::string& table, const std::string& n, const char* ending) {
        return "SELECT SUBSTR(V,1," + n + ") AS ID,COUNT(*) FROM " + table + " GROUP BY SUBSTR(V,1," + n + ")" + ending;
    };
    ProductDatabase whole(path_, kNeverSplit, kNeverSplit, kNeverSplit, {}, kNeverSplit);
    // Parts of different sizes begin at different keys.
    for (size_t rowsPerPart : {300, 700, 1500}) {
        ProductDatabase split(path_, kSmallParts, kSmallKeyParts, kSmallPartsAhead, {}, rowsPerPart);
        ProductDatabase alone(path_, kSmallParts, kSmallKeyParts, kNeverSplit, {}, rowsPerPart);
        for (const char* n : {"1", "2", "3", "+2"}) {
            for (const char* ending : {" ORDER BY 1", ""}) {
                const std::string sql = groupText("GL", n, ending);
                // Longer prefixes begin with the group of 'a' alone, a value shorter than them.
                const bool membersAhead = n == std::string("1");
                const Read counted = ReadWith(alone, sql);
                EXPECT_GT(counted.parts, 1u) << sql;
                EXPECT_TRUE(counted.packet == ReadWith(whole, sql).packet) << sql << " in parts of " << rowsPerPart;
                const QueryResult list = split.Run(sql, -1);
                // Beside members read ahead the count stays whole.
                EXPECT_EQ(split.PartsOfLastRun() > 1, !membersAhead) << sql;
                EXPECT_TRUE(list.packet == ReadWith(whole, sql).packet) << sql << " in parts of " << rowsPerPart;
                EXPECT_EQ(decoded(list.packet), asWritten(sql)) << sql << " in parts of " << rowsPerPart;
                EXPECT_EQ(list.rows, static_cast<long>(asWritten(sql).size())) << sql;
                EXPECT_EQ(list.following.has_value(), membersAhead) << sql;
                if (list.following)
                    EXPECT_TRUE(list.following->packet == ReadWith(whole, list.following->text).packet) << sql;
            }
        }
        // A table too small for parts is read whole.
        for (const char* table : {"EMPTY", "ONE"}) {
            const std::string sql = groupText(table, "1", " ORDER BY 1");
            const Read read = ReadWith(split, sql);
            EXPECT_EQ(read.parts, 1u) << sql;
            EXPECT_TRUE(read.packet == ReadWith(whole, sql).packet) << sql;
            EXPECT_EQ(decoded(read.packet), asWritten(sql)) << sql;
        }
        // A Count the groups may exceed stops early, read whole.
        const std::string sql = groupText("GL", "2", " ORDER BY 1");
        const Read first = ReadWith(split, sql, 3);
        EXPECT_EQ(first.parts, 1u);
        EXPECT_TRUE(first.packet == ReadWith(whole, sql, 3).packet);
    }
    // Half the rows null, then the empty text and two groups: the null group comes with the
    // first part. Keys all in one group are read whole.
    ProductDatabase tiny(path_, kSmallParts, kSmallKeyParts, kSmallPartsAhead, {}, 1);
    for (const char* table : {"HALFNULL", "ONE"}) {
        const std::string sql = groupText(table, "1", " ORDER BY 1");
        const Read read = ReadWith(tiny, sql);
        EXPECT_EQ(read.parts > 1, table == std::string("HALFNULL")) << sql;
        EXPECT_TRUE(read.packet == ReadWith(whole, sql).packet) << sql;
        EXPECT_EQ(decoded(read.packet), asWritten(sql)) << sql;
    }
    sqlite3_close(plain);
}

// The rowid ranges of the parts come from two seeks on the caller's connection: it does no more
// for a table of 30,000 rows than for one of 300.
TEST_F(ScanSplit, TheRangesOfAScanAreFoundWithoutReadingTheTable) {
    Exec("CREATE TABLE BIG (V INTEGER); CREATE INDEX BIG_V ON BIG (V); CREATE TABLE SMALL (V INTEGER);"
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 30000) INSERT INTO BIG SELECT i FROM s;"
         "INSERT INTO SMALL SELECT V FROM BIG WHERE V <= 300;");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ScanSplitter splitter(path_, nullptr, 10);
    auto callersSteps = [&](const std::string& table, size_t tableRows) {
        // The caller's read transaction, as the server's own texts hold it.
        EXPECT_EQ(sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
        long steps = 0;
        sqlite3_progress_handler(db, 1, [](void* counter) { return ++*static_cast<long*>(counter), 0; }, &steps);
        std::atomic<size_t> rows{0};
        const size_t parts = splitter.Read(db, "SELECT * FROM " + table, table, 1, std::numeric_limits<size_t>::max(),
                                           [&](size_t, sqlite3_stmt* s) {
                                               while (sqlite3_step(s) == SQLITE_ROW) ++rows;
                                           });
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        EXPECT_GT(parts, 1u) << table;
        EXPECT_EQ(rows, tableRows) << table;
        return steps;
    };
    const long small = callersSteps("SMALL", 300), big = callersSteps("BIG", 30000);
    EXPECT_LT(big, small + 100);
    sqlite3_close(db);
}

TEST_F(ScanSplit, APartThatFailsFailsTheTextAsTheWholeWouldWithItsRowCountedFromTheStart) {
    ProductDatabase split(path_, kSmallParts), whole(path_, kNeverSplit);
    for (const char* sql : {"SELECT * FROM WIDE", "SELECT * FROM WIDE WHERE ID > 1800 AND abs(N) > 0"}) {
        const Read parts = ReadWith(split, sql), one = ReadWith(whole, sql);
        EXPECT_GT(parts.parts, 1u) << sql;
        EXPECT_NE(one.error, "") << sql;
        EXPECT_EQ(parts.error, one.error) << sql;
    }
    EXPECT_EQ(ReadWith(split, "SELECT * FROM WIDE").error,
              "Column 'N' (Integer): the value 5000000000 in row 1700 is out of its range");
}

TEST_F(ScanSplit, AFileInWalModeIsReadWholeAndAConnectionKeepsNothingOfItsOwn) {
    const char sql[] = "SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'";
    {
        // What would give the connection things of its own is refused unrun, so the parts go
        // on reading what it reads.
        ProductDatabase db(path_, kSmallParts);
        EXPECT_EQ(ReadWith(db, "ATTACH ':memory:' AS other").error, kReadOnlyRefusal);
        const Read read = ReadWith(db, sql);
        EXPECT_GT(read.parts, 1u);
        EXPECT_GT(read.rows, 0);
    }
    Exec("PRAGMA journal_mode=WAL");
    ProductDatabase db(path_, kSmallParts);
    const Read read = ReadWith(db, sql);
    EXPECT_EQ(read.parts, 1u);
    EXPECT_GT(read.rows, 0);
    // Nor is a group list's first group read beside it.
    const char group[] = "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) ORDER BY 1";
    EXPECT_FALSE(db.Run(group, -1).following.has_value());
}

}  // namespace
