// Kept results: a request answered from an earlier one's packet only while the data it was read
// from is unchanged, within one server object and between them.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "server/sql/SqlTokens.h"
#include "tests/server/ServerFixture.h"

TEST_F(ServerTest, ARepeatedRequestGivesTheRowsOfTheDatabaseAsItIsNow) {
    if (OverOdbc()) GTEST_SKIP() << "changes a SQLite file of its own";
    const std::string path = OwnDatabase("changing.db", 60);
    ComPtr<IAppServer> server = NewServer();
    const std::wstring text = L"SELECT PROD_ID, PROD_NAME FROM PRODUCT WHERE PROD_ID LIKE 'a%' ORDER BY PROD_ID";
    auto ids = [&] {
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", text);
        EXPECT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
        std::vector<std::string> rows;
        if (FAILED(call.hr)) return rows;
        DataPacket p = DataPacket::Decode(call.Bytes());
        EXPECT_EQ(call.recsOut, long(p.RowCount()));
        for (size_t r = 0; r < p.RowCount(); ++r) rows.push_back(std::string(p.Text(r, 0)) + "=" + std::string(p.Text(r, 1)));
        return rows;
    };
    std::vector<std::string> before = ids();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(ids(), before);  // the same text again: the same answer
    EXPECT_EQ(GetRecords(server.Get(), L"DataSetProvider1", 0, kGetRecordsReset, L"").hr, S_OK);
    EXPECT_EQ(ids(), before);

    // Another connection changes the file between two identical requests.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string first = before[0].substr(0, before[0].find('='));
    std::string change = "UPDATE PRODUCT SET PROD_NAME = 'changed' WHERE PROD_ID = '" + first +
                         "'; INSERT INTO PRODUCT (PROD_ID, PROD_NAME) VALUES ('A', 'new')";
    EXPECT_EQ(sqlite3_exec(writer, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    std::vector<std::string> after = before;
    after[0] = first + "=changed";
    after.insert(after.begin(), "A=new");
    EXPECT_EQ(ids(), after);

    // A statement that would change how the connection answers texts is refused unrun.
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider2", L"PRAGMA case_sensitive_like = 1").hr));
    EXPECT_EQ(Utf8(LastErrorDescription(server.Get())), kReadOnlyRefusal);
    EXPECT_EQ(ids(), after);  // still matched without regard to case
}

// A group list comes with the members of its first group, kept for the member request that
// follows it: that request gets the rows of the file as it is then, not as the list read them.
TEST_F(ServerTest, TheMembersReadWithAGroupListFollowTheFile) {
    if (OverOdbc()) GTEST_SKIP() << "changes a SQLite file of its own";
    const std::string path = OwnDatabase("members.db", 3000);
    {
        // A first group of more rows than the server reads on its own connection while it waits.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE PRODUCT SET PROD_ID = '0' || PROD_ID WHERE rowid % 2 = 0", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::wstring group = L"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) ORDER BY 1";
    auto members = [&](IAppServer* server) {
        RecordsCall list = Open(server, L"DataSetProvider2", group);
        EXPECT_EQ(list.hr, S_OK) << Utf8(LastErrorDescription(server));
        if (FAILED(list.hr)) return std::string();
        const std::string key(DataPacket::Decode(list.Bytes()).Text(0, 0));
        RecordsCall call = Open(server, L"DataSetProvider1",
                                L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='" + Wide(key) + L"' ORDER BY PROD_ID");
        EXPECT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server));
        if (FAILED(call.hr)) return std::string();
        DataPacket p = DataPacket::Decode(call.Bytes());
        EXPECT_EQ(call.recsOut, long(p.RowCount()));
        std::string rows;
        constexpr size_t kName = 3;  // PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME
        for (size_t r = 0; r < p.RowCount(); ++r) rows += std::string(p.Text(r, 0)) + "=" + std::string(p.Text(r, kName)) + ";";
        return rows;
    };
    ComPtr<IAppServer> reference = NewServer();
    const std::string before = members(reference.Get());
    ASSERT_GT(std::count(before.begin(), before.end(), ';'), 1200);

    // A commit of another connection between the group list and its member request.
    ComPtr<IAppServer> server = NewServer();
    RecordsCall list = Open(server.Get(), L"DataSetProvider2", group);
    ASSERT_EQ(list.hr, S_OK);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string first = before.substr(0, before.find('='));
    EXPECT_EQ(sqlite3_exec(writer, ("UPDATE PRODUCT SET PROD_NAME = 'changed' WHERE PROD_ID = '" + first + "'").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    const std::string after = members(server.Get());
    EXPECT_EQ(after.substr(0, first.size() + 9), first + "=changed;");
    EXPECT_EQ(after.substr(after.find(';')), before.substr(before.find(';')));
    EXPECT_EQ(members(NewServer().Get()), after);  // and a later object reads them so too
}

// Server objects one after another on one file, as a host opens the dialog again and again: a
// result one of them read answers the next only while the file is as it was.
TEST_F(ServerTest, ALaterServerObjectGetsTheRowsOfTheFileAsItIsNow) {
    if (OverOdbc()) GTEST_SKIP() << "changes a SQLite file of its own";
    const std::wstring file = Wide(OwnDatabase("shop.db", 60));
    const std::wstring tonight = folder_->Path() + L"tonight.db";
    const std::wstring text = L"SELECT PROD_ID, PROD_NAME FROM PRODUCT WHERE rowid <= 2 ORDER BY rowid";
    auto names = [&] {
        ComPtr<IAppServer> server = NewServer();
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", text);
        EXPECT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
        std::string rows;
        if (FAILED(call.hr)) return rows;
        DataPacket p = DataPacket::Decode(call.Bytes());
        for (size_t r = 0; r < p.RowCount(); ++r) rows += std::string(p.Text(r, 1)) + ";";
        return rows;
    };
    auto commit = [](const std::wstring& path, const std::string& sql) {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(Utf8(path).c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
        sqlite3_close(writer);
    };
    const std::string first = names();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(names(), first);

    // A commit between two objects' requests, the file's size unchanged.
    commit(file, "UPDATE PRODUCT SET PROD_NAME = 'one' WHERE rowid = 1");
    const std::string changed = names();
    EXPECT_EQ(changed.substr(0, 4), "one;");
    EXPECT_EQ(names(), changed);

    // Tonight's catalogue put in place of the file: a copy of it changed by as many commits, so
    // its header and its size are those of the file it replaces.
    ASSERT_TRUE(::CopyFileW(file.c_str(), tonight.c_str(), FALSE));
    ::Sleep(50);  // a later write time than the file's own next commit
    commit(file, "UPDATE PRODUCT SET PROD_NAME = 'two' WHERE rowid = 1");
    EXPECT_EQ(names().substr(0, 4), "two;");
    ::Sleep(50);
    commit(tonight, "UPDATE PRODUCT SET PROD_NAME = 'new' WHERE rowid = 1");
    ASSERT_TRUE(::CopyFileW(tonight.c_str(), file.c_str(), FALSE));
    EXPECT_EQ(names().substr(0, 4), "new;");

    // A file in WAL mode says nothing of its commits in its header: it is read again each time.
    commit(file, "PRAGMA journal_mode=WAL");
    EXPECT_EQ(names().substr(0, 4), "new;");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Utf8(file).c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(writer, "UPDATE PRODUCT SET PROD_NAME = 'wal' WHERE rowid = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(names().substr(0, 4), "wal;");  // the commit is still in the -wal file
    sqlite3_close(writer);
}
