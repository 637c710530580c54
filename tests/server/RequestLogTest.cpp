// The reference server's request log: one line per request, shared by the server objects of a
// process, turned over when it is moved away.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "tests/server/ServerFixture.h"

TEST_F(ServerTest, TheLogShowsEachRequestAndReset) {
    std::wstring log = folder_->Path() + L"log-test.log";
    WriteSettings(BackendSettings("log-test.log"));
    ComPtr<IAppServer> server = NewServer();
    const std::wstring probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    const std::wstring free = L"SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'a\\b\t'\r\n";
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", probe).hr, S_OK);
    ASSERT_EQ(GetRecords(server.Get(), L"DataSetProvider1", 0, kGetRecordsReset, L"").hr, S_OK);
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", free).hr, S_OK);
    ASSERT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider2", L"SELECT * FROM NOPE").hr));
    ASSERT_TRUE(FAILED(Open(server.Get(), L"Nobody", L"SELECT 1").hr));

    std::string text = ReadTextFile(log);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');  // CR LF line ends
        line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 5u) << text;
    const std::regex format(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\t([^\t]*)\t(-?\d+)\t(-?\d+)\t([^\t]*)\t(rows=\d+|error=[^\t]*)\t(\d+\.\d{3})$)");
    struct Expected {
        const char* provider;
        const char* count;
        const char* options;
        const char* command;
        const char* outcome;
    };
    const Expected expected[] = {
        {"DataSetProvider1", "-1", "1", "SELECT First 10 Skip 0 * FROM PRODUCT", "rows=10"},
        {"DataSetProvider1", "0", "2", "", "rows=0"},
        {"DataSetProvider1", "-1", "1", "SELECT * FROM PRODUCT\\r\\n WHERE PROD_ID = 'a\\\\b\\t'\\r\\n", "rows=0"},
        {"DataSetProvider2", "-1", "1", "SELECT * FROM NOPE",
         OverOdbc() ? "error=ERROR: relation \"nope\" does not exist" : "error=no such table: NOPE"},
        {"Nobody", "-1", "1", "SELECT 1", "error=Provider not found: Nobody"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, format)) << lines[i];
        EXPECT_EQ(m[2], expected[i].provider);
        EXPECT_EQ(m[3], expected[i].count);
        EXPECT_EQ(m[4], expected[i].options);
        EXPECT_EQ(m[5], expected[i].command);
        EXPECT_EQ(m[6], expected[i].outcome);
    }
    // The time is local time, now.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char today[16];
    std::snprintf(today, sizeof today, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(lines.back().substr(0, 10), today);
}

// Server objects alive at once log to one file, line by line in the order of their requests;
// the file can be turned over (renamed away) while they are open, and a later object starts a
// new one.
TEST_F(ServerTest, ServerObjectsShareTheLogAndItCanBeTurnedOver) {
    const std::wstring log = folder_->Path() + L"shared.log", old = folder_->Path() + L"shared.old.log";
    WriteSettings(BackendSettings("shared.log"));
    auto commands = [](const std::wstring& path) {
        std::vector<std::string> found;
        std::istringstream in(ReadTextFile(path));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
            found.push_back(fields.size() > 4 ? fields[4] : "?");
        }
        return found;
    };
    ComPtr<IAppServer> a = NewServer(), b = NewServer();
    ASSERT_EQ(Open(a.Get(), L"DataSetProvider1", L"SELECT 1").hr, S_OK);
    ASSERT_EQ(Open(b.Get(), L"DataSetProvider1", L"SELECT 2").hr, S_OK);
    ASSERT_EQ(Open(a.Get(), L"DataSetProvider1", L"SELECT 3").hr, S_OK);
    EXPECT_EQ(commands(log), (std::vector<std::string>{"SELECT 1", "SELECT 2", "SELECT 3"}));
    ASSERT_TRUE(::MoveFileW(log.c_str(), old.c_str()));
    b.Reset();
    ComPtr<IAppServer> c = NewServer();
    ASSERT_EQ(Open(c.Get(), L"DataSetProvider1", L"SELECT 4").hr, S_OK);
    ASSERT_EQ(Open(a.Get(), L"DataSetProvider1", L"SELECT 5").hr, S_OK);  // still the file it opened
    EXPECT_EQ(commands(log), (std::vector<std::string>{"SELECT 4"}));
    EXPECT_EQ(commands(old), (std::vector<std::string>{"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 5"}));
    a.Reset();
    c.Reset();
    EXPECT_TRUE(::DeleteFileW(old.c_str()));
    EXPECT_TRUE(::DeleteFileW(log.c_str()));
}
