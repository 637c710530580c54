// What a request may do and how long it may take, on either backend: a text that would do more
// than read the catalogue is refused before any of it runs, a runaway one ends at QueryTimeout,
// the calling thread keeps its windows painted and takes Esc meanwhile, and a catalogue being
// written is waited for.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "server/sql/SqlTokens.h"
#include "tests/server/ServerFixture.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the test's folder holds: every file's name, size and last write (the request log aside).
std::string FolderState(const std::wstring& folder) {
    std::string state;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return state;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || std::wstring(found.cFileName) == L"requests.log")
            continue;
        state += Utf8(found.cFileName) + " " + std::to_string(found.nFileSizeLow) + " " +
                 std::to_string(found.ftLastWriteTime.dwLowDateTime) + "\n";
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return state;
}

DWORD Since(DWORD start) { return ::GetTickCount() - start; }

class RequestSafety : public ServerTest {
protected:
    // The backend's settings with more lines.
    static void WriteSettingsWith(const std::string& lines) {
        WriteSettings(BackendSettings("requests.log") + lines);
    }
    static std::string Error(IAppServer* server) { return Utf8(LastErrorDescription(server)); }
};

TEST_F(RequestSafety, ATextThatWouldDoMoreThanReadIsRefusedAndNothingChanges) {
    const std::string other = Utf8(folder_->Path()) + "other.db";
    const std::string copy = Utf8(folder_->Path()) + "copy.db";
    {
        // Another SQLite file with a table of its own, which no text may reach.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE secret(a); INSERT INTO secret VALUES ('x')", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::vector<std::string> texts = {
        "VACUUM INTO '" + copy + "'",
        "VACUUM",
        "ATTACH DATABASE '" + other + "' AS o",
        "DETACH DATABASE o",
        "CREATE TEMP TABLE t(a)",
        "CREATE TEMP VIEW v AS SELECT 1",
        "CREATE TABLE t(a)",
        "BEGIN",
        "COMMIT",
        "SAVEPOINT s",
        "PRAGMA journal_mode=WAL",
        "PRAGMA cache_size=1",
        "PRAGMA query_only=0",
        "DELETE FROM PRODUCT",
        "UPDATE PRODUCT SET PROD_NAME = 'x'",
        "INSERT INTO PRODUCT (PROD_ID) VALUES ('new')",
        "DROP TABLE PRODUCT",
        "CREATE INDEX i ON PRODUCT(PROD_NAME)",
        "ANALYZE",
    };
    // What only the database server's SQL says.
    if (OverOdbc()) texts.insert(texts.end(), {"SET search_path TO other", "COPY PRODUCT TO STDOUT", "LOCK TABLE PRODUCT"});
    const std::string before = FolderState(folder_->Path());
    ComPtr<IAppServer> server = NewServer();
    for (const std::string& text : texts) {
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", Wide(text));
        EXPECT_TRUE(FAILED(call.hr)) << text;
        EXPECT_EQ(Error(server.Get()), kReadOnlyRefusal) << text;
    }
    // Nothing of them ran: no file was written, no table made, no database attached.
    EXPECT_EQ(FolderState(folder_->Path()), before);
    EXPECT_EQ(::GetFileAttributesW(Wide(copy).c_str()), INVALID_FILE_ATTRIBUTES);
    for (const char* text : {"SELECT * FROM t", "SELECT * FROM o.secret"})
        EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", Wide(text)).hr)) << text;
    RecordsCall count = Open(server.Get(), L"DataSetProvider2", L"SELECT COUNT(*) AS N FROM PRODUCT");
    ASSERT_EQ(count.hr, S_OK) << Error(server.Get());
    EXPECT_EQ(DataPacket::Decode(count.Bytes()).Integer(0, 0), kRows);

    // What only reads still runs, a recursive query and (on the file) a PRAGMA that tells.
    RecordsCall recursive = Open(server.Get(), L"DataSetProvider2",
                                 L"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r WHERE n < 10) "
                                 L"SELECT COUNT(*) AS N FROM r");
    ASSERT_EQ(recursive.hr, S_OK) << Error(server.Get());
    EXPECT_EQ(DataPacket::Decode(recursive.Bytes()).Integer(0, 0), 10);
    if (!OverOdbc()) {
        RecordsCall info = Open(server.Get(), L"DataSetProvider2", L"PRAGMA table_info(PRODUCT)");
        ASSERT_EQ(info.hr, S_OK) << Error(server.Get());
        EXPECT_EQ(info.recsOut, 59);
    }
}

TEST_F(RequestSafety, ARunawayTextEndsAtTheTimeLimitAndTheObjectGoesOn) {
    WriteSettingsWith("QueryTimeout=1\r\n");
    ComPtr<IAppServer> server = NewServer();
    for (const wchar_t* text : {L"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT COUNT(*) AS N FROM r",
                                L"SELECT COUNT(*) AS N FROM PRODUCT a, PRODUCT b, PRODUCT c"}) {
        const DWORD start = ::GetTickCount();
        EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider2", text).hr));
        EXPECT_LT(Since(start), 4000u) << Utf8(text);
        EXPECT_EQ(Error(server.Get()),
                  "The query was stopped: it ran longer than 1 second, the time QueryTimeout in OmbrixServer.ini "
                  "allows a request")
            << Utf8(text);
        RecordsCall next = Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT");
        EXPECT_EQ(next.hr, S_OK) << Error(server.Get());
        EXPECT_EQ(next.recsOut, 10);
    }
}

TEST_F(RequestSafety, ASettingThatIsNoWholeNumberInItsRangeFailsEveryRequestSayingSo) {
    struct Case {
        const char* setting;
        const char* problem;
    };
    const Case cases[] = {
        {"QueryTimeout=0", "is not a whole number of seconds from 1 to 86400"},
        {"ReadConnections=9", "is not a whole number of connections from 1 to 8"},
        {"ReadConnections=0", "is not a whole number of connections from 1 to 8"},
    };
    for (const Case& c : cases) {
        WriteSettingsWith(std::string(c.setting) + "\r\n");
        ComPtr<IAppServer> server = NewServer();
        EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT").hr));
        const std::string message = Error(server.Get());
        EXPECT_EQ(message.rfind("The setting " + std::string(c.setting) + " in ", 0), 0u) << message;
        EXPECT_TRUE(Contains(message, c.problem)) << message;
    }
}

// A window of the calling thread that counts what it is given while a request runs.
struct Witness {
    static constexpr const wchar_t* kClass = L"RequestSafetyWitness";
    inline static bool during = false;
    inline static int paintsDuring = 0, clicks = 0;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            if (during) ++paintsDuring;
            return 0;
        }
        if (message == WM_LBUTTONDOWN) ++clicks;
        return ::DefWindowProcW(window, message, w, l);
    }
    static HWND Make() {
        WNDCLASSW c{};
        c.lpfnWndProc = Procedure;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = kClass;
        ::RegisterClassW(&c);
        // Shown without taking the focus from the windows of tests running beside this one.
        HWND window = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClass, L"witness", WS_POPUP, 10, 10,
                                        200, 100, nullptr, nullptr, c.hInstance, nullptr);
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
        ::UpdateWindow(window);
        paintsDuring = clicks = 0;
        return window;
    }
    // Drains what the thread has queued for the window.
    static void Settle(HWND window) {
        MSG m;
        while (::PeekMessageW(&m, window, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    }
};

TEST_F(RequestSafety, WhileALongRequestRunsTheWindowsPaintAndInputIsHeldBack) {
    WriteSettingsWith("QueryTimeout=1\r\n");
    ComPtr<IAppServer> server = NewServer();
    HWND window = Witness::Make();
    ASSERT_NE(window, nullptr);
    Witness::Settle(window);
    ::InvalidateRect(window, nullptr, TRUE);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    Witness::during = true;
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider2",
                            L"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT COUNT(*) AS N FROM r")
                           .hr));
    Witness::during = false;
    EXPECT_GT(Witness::paintsDuring, 0);
    Witness::Settle(window);
    EXPECT_EQ(Witness::clicks, 0);  // the click made while the request ran did not act, then or later
    EXPECT_TRUE(Contains(Error(server.Get()), "QueryTimeout"));
    ::DestroyWindow(window);
}

TEST_F(RequestSafety, EscStopsALongRequestAndTheObjectGoesOn) {
    ComPtr<IAppServer> server = NewServer();
    HWND window = Witness::Make();
    ASSERT_NE(window, nullptr);
    Witness::Settle(window);
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider2",
                            L"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM r) SELECT COUNT(*) AS N FROM r")
                           .hr));
    EXPECT_LT(Since(start), 5000u);  // well before the 30 seconds QueryTimeout allows
    EXPECT_EQ(Error(server.Get()), "The query was cancelled");
    EXPECT_EQ(Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT").hr, S_OK);
    ::DestroyWindow(window);
}

// Another program's write lock of the file, held for a while on a thread of its own.
class WriteLock {
public:
    WriteLock(const std::string& path, DWORD holdMs) : holdMs_(holdMs) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        thread_ = ::CreateThread(nullptr, 0, Release, this, 0, nullptr);
    }
    ~WriteLock() {
        ::WaitForSingleObject(thread_, INFINITE);
        ::CloseHandle(thread_);
        sqlite3_close(db_);
    }

private:
    static DWORD WINAPI Release(void* self) {
        auto* lock = static_cast<WriteLock*>(self);
        ::Sleep(lock->holdMs_);
        sqlite3_exec(lock->db_, "COMMIT", nullptr, nullptr, nullptr);
        return 0;
    }
    sqlite3* db_ = nullptr;
    DWORD holdMs_;
    HANDLE thread_ = nullptr;
};

TEST_F(RequestSafety, ACatalogueBeingWrittenIsWaitedForUpToTheLockTimeout) {
    if (OverOdbc()) GTEST_SKIP() << "locks a SQLite file of its own";
    const std::string path = OwnDatabase("written.db", 200);
    WriteSettings("[Server]\r\nDatabase=written.db\r\nLockTimeout=2\r\n");
    const wchar_t* probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    // A price update of 300 ms, as the server opens the file and as it reads it.
    ComPtr<IAppServer> opening = NewServer(), open = NewServer();
    ASSERT_EQ(Open(open.Get(), L"DataSetProvider1", probe).hr, S_OK);
    for (IAppServer* server : {opening.Get(), open.Get()}) {
        WriteLock lock(path, 300);
        RecordsCall call = Open(server, L"DataSetProvider1", probe);
        EXPECT_EQ(call.hr, S_OK) << Error(server);
        EXPECT_EQ(call.recsOut, 10);
    }
    // A lock held past the wait fails the request, saying why; the next one is served.
    {
        WriteLock lock(path, 3500);
        const DWORD start = ::GetTickCount();
        EXPECT_TRUE(FAILED(Open(open.Get(), L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE PROD_ID = 'A'").hr));
        EXPECT_GE(Since(start), 1900u);
        EXPECT_EQ(Error(open.Get()),
                  "The catalogue is being updated by another program (it stayed locked longer than 2 seconds, "
                  "LockTimeout in OmbrixServer.ini); try again in a moment");
    }
    EXPECT_EQ(Open(open.Get(), L"DataSetProvider1", probe).hr, S_OK) << Error(open.Get());
}

// The same request again finds the file as it was read (its header says so without a lock) and
// is answered from what was kept, even while another program holds the file; what was not asked
// before waits for the lock.
TEST_F(RequestSafety, ARequestAskedAgainIsAnsweredFromWhatWasKeptWhileTheFileIsLocked) {
    if (OverOdbc()) GTEST_SKIP() << "locks a SQLite file of its own";
    const std::string path = OwnDatabase("kept.db", 200);
    WriteSettings("[Server]\r\nDatabase=kept.db\r\nLockTimeout=1\r\n");
    const wchar_t* probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    ComPtr<IAppServer> server = NewServer();
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", probe).hr, S_OK) << Error(server.Get());
    WriteLock lock(path, 2500);
    const DWORD start = ::GetTickCount();
    RecordsCall again = Open(server.Get(), L"DataSetProvider1", probe);
    EXPECT_EQ(again.hr, S_OK) << Error(server.Get());
    EXPECT_EQ(again.recsOut, 10);
    EXPECT_LT(Since(start), 500u);
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE PROD_ID = 'A'").hr));
}

TEST_F(RequestSafety, AnIdleServerObjectLetsAWriterTruncateTheWal) {
    if (OverOdbc()) GTEST_SKIP() << "writes a SQLite file of its own";
    const std::string path = OwnDatabase("wal.db", 3000);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    ComPtr<IAppServer> server = NewServer();
    for (const wchar_t* text :
         {L"SELECT First 10 Skip 0 * FROM PRODUCT",
          L"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) ORDER BY 1",
          L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='0' ORDER BY PROD_ID", L"SELECT * FROM PRODUCT"})
        ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", text).hr, S_OK) << Utf8(text) << " " << Error(server.Get());
    ASSERT_EQ(sqlite3_exec(writer, "UPDATE PRODUCT SET PROD_NAME = PROD_NAME || 'x'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // SQLITE_BUSY if any reader still held a read transaction of the WAL.
    int frames = -1, done = -1;
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &done), SQLITE_OK)
        << sqlite3_errmsg(writer);
    EXPECT_EQ(frames, 0);
    WIN32_FILE_ATTRIBUTE_DATA wal;
    ASSERT_TRUE(::GetFileAttributesExW(Wide(path + "-wal").c_str(), GetFileExInfoStandard, &wal));
    EXPECT_EQ(wal.nFileSizeLow, 0u);
    sqlite3_close(writer);
}

TEST_F(RequestSafety, OverOdbcANetworkGoneSilentEndsTheRequestSoonAfterTheLimitAndTheNextConnectsAgain) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("proxy-start"));
    const std::string port = ReadTestBedFile("proxy-port");
    ASSERT_FALSE(port.empty());
    const std::string connection = std::regex_replace(Connection(), std::regex("Port=[0-9]+"), "Port=" + port);
    WriteSettings("[Server]\r\nQueryTimeout=2\r\nConnection=" + connection + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    const wchar_t* probe = L"SELECT First 10 Skip 0 * FROM PRODUCT";
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", probe).hr, S_OK) << Error(server.Get());
    // Which session answers: a result kept on the connection given up on is not the next one's.
    const wchar_t* session = L"SELECT pg_backend_pid() AS PID";
    RecordsCall first = Open(server.Get(), L"DataSetProvider1", session);
    ASSERT_EQ(first.hr, S_OK) << Error(server.Get());
    ASSERT_TRUE(ControlTestBed("proxy-stall"));
    const DWORD start = ::GetTickCount();
    // A text not asked before: the probe's result, kept for the burst (200 ms), answers it again
    // without the network if the stall came sooner.
    EXPECT_TRUE(FAILED(Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 1 * FROM PRODUCT").hr));
    EXPECT_LT(Since(start), 2000u + 5000u + 2000u);  // the limit, the cancel's grace, a margin
    EXPECT_TRUE(Contains(Error(server.Get()), "QueryTimeout")) << Error(server.Get());
    RecordsCall again = Open(server.Get(), L"DataSetProvider1", probe);
    EXPECT_EQ(again.hr, S_OK) << Error(server.Get());
    EXPECT_EQ(again.recsOut, 10);
    RecordsCall second = Open(server.Get(), L"DataSetProvider1", session);
    ASSERT_EQ(second.hr, S_OK) << Error(server.Get());
    EXPECT_NE(DataPacket::Decode(second.Bytes()).Integer(0, 0), DataPacket::Decode(first.Bytes()).Integer(0, 0));
    EXPECT_TRUE(ControlTestBed("proxy-stop"));
}

}  // namespace
