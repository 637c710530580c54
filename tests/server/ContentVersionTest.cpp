// The engine's content version, which decides when the server may answer a request from the
// result it kept: it must change with every commit of another connection that a later request
// could see, also when the check right after a query is taken from that query's own read. And
// its shared version, which lets results pass between connections: equal for two connections
// to an unchanged file, new with every commit, and never given where it could not tell.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "server/sqlite/ProductDatabase.h"
#include "tools/sampledb/SampleDb.h"

namespace {

const char kMember[] = "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID";

class ContentVersion : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "content-version-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
        SampleDbOptions options;
        options.rows = 200;
        MakeSampleDatabase(path_, options);
        db_ = new ProductDatabase(path_);
    }
    void TearDown() override {
        delete db_;
        std::remove(path_.c_str());
    }

    // Another connection commits a change to the file.
    void CommitElsewhere(const std::string& sql) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        sqlite3_close(other);
    }

    long Rows(const char* sql) { return db_->Run(sql, -1).rows; }

    std::string path_;
    ProductDatabase* db_ = nullptr;
};

TEST_F(ContentVersion, StaysWhileNothingChangesAndMovesWithEveryCommitElsewhere) {
    const uint64_t before = db_->ContentVersion();
    const long rows = Rows(kMember);
    ASSERT_GT(rows, 0);
    EXPECT_EQ(db_->ContentVersion(), before);  // the check right after the query
    EXPECT_EQ(db_->ContentVersion(), before);  // a full check
    Rows(kMember);
    EXPECT_EQ(db_->ContentVersion(), before);

    // A commit after the query: the check right after it takes the file as the query read it,
    // the next one sees the commit.
    Rows(kMember);
    CommitElsewhere("INSERT INTO PRODUCT (PROD_ID) VALUES ('A-new-1')");
    const uint64_t afterQuery = db_->ContentVersion();
    EXPECT_EQ(afterQuery, before);
    const uint64_t next = db_->ContentVersion();
    EXPECT_NE(next, afterQuery);
    EXPECT_EQ(Rows(kMember), rows + 1);

    // A commit between the check and the query: the query sees it, and so does the check after.
    const uint64_t checked = db_->ContentVersion();
    CommitElsewhere("INSERT INTO PRODUCT (PROD_ID) VALUES ('A-new-2')");
    EXPECT_EQ(Rows(kMember), rows + 2);
    EXPECT_NE(db_->ContentVersion(), checked);
}

TEST_F(ContentVersion, AFailedQueryLeavesTheNextCheckAFullOne) {
    const uint64_t before = db_->ContentVersion();
    Rows(kMember);
    CommitElsewhere("INSERT INTO PRODUCT (PROD_ID) VALUES ('A-new')");
    EXPECT_THROW(db_->Run("SELECT * FROM NO_SUCH_TABLE", -1), std::exception);
    EXPECT_NE(db_->ContentVersion(), before);
}

TEST_F(ContentVersion, TheDialogsTextsLeaveNoTransactionOpen) {
    // They run in one read transaction with the planner's look-ups; another connection must be
    // able to write afterwards, also after a result that could not be delivered.
    for (const char* text :
         {kMember, "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1"}) {
        EXPECT_GT(Rows(text), 0) << text;
        EXPECT_TRUE(sqlite3_get_autocommit(db_->Handle())) << text;
        EXPECT_THROW(db_->Run(RequestPlan::Of(text, -1, db_->Keywords()), [](size_t) -> uint8_t* { throw std::runtime_error("no memory"); }),
                     std::runtime_error);
        EXPECT_TRUE(sqlite3_get_autocommit(db_->Handle())) << text;
        CommitElsewhere("UPDATE PRODUCT SET PROD_NAME = 'x' WHERE rowid = 1");
    }
}

TEST_F(ContentVersion, TheSharedVersionIsOneForEveryConnectionUntilACommit) {
    const std::string shared = db_->SharedVersion();
    ASSERT_FALSE(shared.empty());
    Rows(kMember);
    EXPECT_EQ(db_->SharedVersion(), shared);
    {
        ProductDatabase other(path_);
        EXPECT_EQ(other.SharedVersion(), shared);
    }
    // Each of these commits leaves the row count and the file's size as they were.
    for (const char* change : {"UPDATE PRODUCT SET PROD_NAME = 'x' WHERE rowid = 1",
                               "UPDATE PRODUCT SET PROD_NAME = 'y' WHERE rowid = 1"}) {
        const std::string before = db_->SharedVersion();
        CommitElsewhere(change);
        EXPECT_NE(db_->SharedVersion(), before) << change;
        ProductDatabase other(path_);
        EXPECT_EQ(other.SharedVersion(), db_->SharedVersion()) << change;
    }
}

TEST_F(ContentVersion, NoSharedVersionInWalModeAndNothingOfTheConnectionsOwn) {
    {
        // A temporary table would be this connection's alone: it is refused unrun, and the
        // connection's version stays the one every connection shares.
        ProductDatabase fresh(path_);
        const std::string shared = fresh.SharedVersion();
        EXPECT_NE(shared, "");
        EXPECT_THROW(fresh.Run("CREATE TEMP TABLE mine AS SELECT PROD_ID FROM PRODUCT", -1), std::exception);
        EXPECT_THROW(fresh.Run("SELECT * FROM mine", -1), std::exception);
        EXPECT_EQ(fresh.SharedVersion(), shared);
    }
    delete db_;
    db_ = nullptr;
    CommitElsewhere("PRAGMA journal_mode=WAL");
    ProductDatabase wal(path_);
    EXPECT_GT(wal.Run(kMember, -1).rows, 0);
    EXPECT_EQ(wal.SharedVersion(), "");
}

}  // namespace
