// Over ODBC only: what the database's side must keep, and a connection's life.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "server/sql/SqlTokens.h"
#include "tests/server/ServerFixture.h"

namespace {

// The connection string with another password.
std::string WithPassword(const std::string& connection, const std::string& password) {
    size_t at = connection.find("Pwd=");
    if (at == std::string::npos) return connection + ";Pwd=" + password;
    size_t end = connection.find(';', at);
    return connection.substr(0, at + 4) + password + (end == std::string::npos ? "" : connection.substr(end));
}

std::string PasswordOf(const std::string& connection) {
    size_t at = connection.find("Pwd=");
    if (at == std::string::npos) return {};
    size_t end = connection.find(';', at);
    return connection.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(ServerTest, OverOdbcTheSessionStaysReadOnly) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    ComPtr<IAppServer> server = NewServer();
    // Attempts of a free query to make the session writable: none outlives its request.
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE").hr));
    EXPECT_EQ(Utf8(LastErrorDescription(server.Get())), kReadOnlyRefusal);
    EXPECT_EQ(Open(server.Get(), L"DataSetProvider1", L"SELECT set_config('default_transaction_read_only','off',false)").hr,
              S_OK);
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SET TRANSACTION READ WRITE; DELETE FROM PRODUCT").hr));
    EXPECT_EQ(LastErrorDescription(server.Get()), L"The command text holds more than one SQL statement");
    // A change that begins as a query reaches the database, which refuses it.
    const wchar_t* change = L"WITH gone AS (DELETE FROM PRODUCT RETURNING PROD_ID) SELECT * FROM gone";
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", change).hr));
    EXPECT_TRUE(Contains(Utf8(LastErrorDescription(server.Get())), "in a read-only transaction"));
    RecordsCall count = Open(server.Get(), L"DataSetProvider2", L"SELECT COUNT(*) FROM PRODUCT");
    ASSERT_EQ(count.hr, S_OK);
    EXPECT_EQ(DataPacket::Decode(count.Bytes()).Integer(0, 0), kRows);
}

TEST_F(ServerTest, OverOdbcEveryStatementRunsUnderTheQueryTimeout) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    // psqlODBC hands the statement timeout to the database, which cancels a statement past it.
    ComPtr<IAppServer> server = NewServer();
    RecordsCall call = Open(server.Get(), L"DataSetProvider1", L"SELECT current_setting('statement_timeout') AS T");
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(DataPacket::Decode(call.Bytes()).Text(0, 0), "30s");  // QueryTimeout's default
}

TEST_F(ServerTest, OverOdbcAFailedConnectionShowsTheDriversWordsWithoutThePassword) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    const std::string wrong = "Wrong" + std::to_string(::GetTickCount());
    const std::string connection = WithPassword(Connection(), wrong);
    WriteSettings("[Server]\r\nRequestLog=masked.log\r\nConnection=" + connection + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    for (int i = 0; i < 2; ++i) {  // each request tries again
        EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT").hr));
        std::string message = Utf8(LastErrorDescription(server.Get()));
        EXPECT_EQ(message.rfind("Cannot connect to the database " + WithPassword(Connection(), "***") + ": ", 0), 0u);
        EXPECT_TRUE(Contains(message, "password authentication failed for user \"till\""));
        EXPECT_FALSE(Contains(message, wrong));
    }
    std::string log = ReadTextFile(folder_->Path() + L"masked.log");
    EXPECT_TRUE(Contains(log, "Pwd=***"));
    EXPECT_FALSE(Contains(log, wrong));
    EXPECT_FALSE(Contains(log, PasswordOf(Connection())));
    EXPECT_FALSE(Contains(ReadTextFile(folder_->Path() + L"requests.log"), PasswordOf(Connection())));
}

TEST_F(ServerTest, OverOdbcABrokenConnectionFailsThatRequestAndTheNextConnectsAgain) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    ComPtr<IAppServer> server = NewServer();
    const wchar_t* probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", probe).hr, S_OK);
    // The database ends the session, as it does to every session when it stops.
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SELECT pg_terminate_backend(pg_backend_pid())").hr));
    EXPECT_TRUE(Contains(Utf8(LastErrorDescription(server.Get())), "terminating connection"))
        << Utf8(LastErrorDescription(server.Get()));
    RecordsCall again = Open(server.Get(), L"DataSetProvider1", probe);
    EXPECT_EQ(again.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(again.recsOut, 10);
}

// A host makes a server object for each dialog: the connection the last one left serves the
// next (no handshake again), and one the database ended while it waited is made again by the
// next object's first request, which the clerk then sees served, not failed.
TEST_F(ServerTest, OverOdbcALaterServerObjectTakesTheConnectionLeftAndOneEndedMeanwhileConnectsAgain) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    const auto session = [](IAppServer* server) -> long {
        RecordsCall call = Open(server, L"DataSetProvider1", L"SELECT pg_backend_pid() AS PID");
        EXPECT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server));
        return SUCCEEDED(call.hr) ? DataPacket::Decode(call.Bytes()).Integer(0, 0) : -1;
    };
    long first = 0;
    {
        ComPtr<IAppServer> server = NewServer();
        first = session(server.Get());
    }
    {
        ComPtr<IAppServer> server = NewServer();
        EXPECT_EQ(session(server.Get()), first);
    }
    ASSERT_TRUE(ControlTestBed("restart"));
    ComPtr<IAppServer> server = NewServer();
    const long again = session(server.Get());
    EXPECT_GT(again, 0);
    EXPECT_NE(again, first);
}

TEST_F(ServerTest, OverOdbcAStoppedDatabaseFailsClearlyAndServesAgainOnceRestarted) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ComPtr<IAppServer> server = NewServer();
    const wchar_t* probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", probe).hr, S_OK);
    ASSERT_TRUE(ControlTestBed("stop"));
    // The request that finds its session ended fails with the driver's words; the next one
    // cannot connect and says why.
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", probe).hr));
    EXPECT_FALSE(LastErrorDescription(server.Get()).empty());
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", probe).hr));
    std::string message = Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(message.rfind("Cannot connect to the database " + WithPassword(Connection(), "***") + ": ", 0), 0u);
    EXPECT_TRUE(Contains(message, "Connection refused")) << message;
    ASSERT_TRUE(ControlTestBed("start"));
    RecordsCall again = Open(server.Get(), L"DataSetProvider1", probe);
    EXPECT_EQ(again.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(again.recsOut, 10);
}
