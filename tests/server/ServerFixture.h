#pragma once
// The fixture of the reference server's tests through real COM: a private copy of
// OmbrixServer.dll with its own settings file and sample database, its class object registered
// for this process (CoRegisterClassObject, so parallel test runs never share registry state).
// The calling thread is a single-threaded apartment, as a host's is.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "server/com/ServerIds.h"
#include "tests/server/ServerTestSupport.h"
#include "tools/sampledb/SampleDb.h"

inline constexpr int kRows = 3000;

inline std::string Utf8(const std::wstring& w) { return Utf8FromWide(w); }
inline std::wstring Wide(const std::string& s) { return WideFromUtf8(s); }

class ServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        dll_ = folder_->Path() + L"OmbrixServer.dll";
        ASSERT_TRUE(::CopyFileW(BuiltServerDll().c_str(), dll_.c_str(), FALSE)) << Utf8(BuiltServerDll());
        SampleDbOptions options;
        options.rows = kRows;
        MakeSampleDatabase(Utf8(folder_->Path() + L"products.db"), options);
        WriteSettings(BackendSettings("requests.log"));
        module_ = ::LoadLibraryW(dll_.c_str());
        ASSERT_NE(module_, nullptr);
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = reinterpret_cast<GetClassObject>(::GetProcAddress(module_, "DllGetClassObject"));
        ASSERT_NE(get, nullptr);
        ASSERT_EQ(get(CLSID_OmbrixCore, IID_IClassFactory, reinterpret_cast<void**>(&factory_)), S_OK);
        ASSERT_EQ(::CoRegisterClassObject(CLSID_OmbrixCore, factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          &cookie_),
                  S_OK);
        ASSERT_EQ(sqlite3_open_v2(Utf8(folder_->Path() + L"products.db").c_str(), &db_, SQLITE_OPEN_READONLY,
                                  nullptr),
                  SQLITE_OK);
    }
    static void TearDownTestSuite() {
        sqlite3_close(db_);
        if (cookie_) ::CoRevokeClassObject(cookie_);
        if (factory_) factory_->Release();
        if (module_) {
            using CanUnload = HRESULT(STDAPICALLTYPE*)();
            auto canUnload = reinterpret_cast<CanUnload>(::GetProcAddress(module_, "DllCanUnloadNow"));
            EXPECT_EQ(canUnload(), S_OK) << "server objects left alive";
            ::FreeLibrary(module_);
        }
        delete folder_;
    }

protected:
    static void WriteSettings(const std::string& text) { WriteTextFile(folder_->Path() + L"OmbrixServer.ini", text); }
    void TearDown() override { WriteSettings(BackendSettings("requests.log")); }

    // The settings of the backend under test: this folder's SQLite file, or the test bed's
    // copy of the same rows over ODBC.
    static std::string Connection() { return TestConnection(kRows); }
    static bool OverOdbc() { return !Connection().empty(); }
    static std::string BackendSettings(const std::string& log) {
        std::string text = "[Server]\r\nDatabase=products.db\r\nRequestLog=" + log + "\r\n";
        if (OverOdbc()) text += "Connection=" + Connection() + "\r\n";
        return text;
    }

    // A sample database of `rows` rows of the test's own in this folder, named `name`, which the
    // server objects made next read (SQLite only): its path.
    static std::string OwnDatabase(const std::string& name, int rows) {
        const std::string path = Utf8(folder_->Path()) + name;
        SampleDbOptions options;
        options.rows = rows;
        MakeSampleDatabase(path, options);
        WriteSettings("[Server]\r\nDatabase=" + name + "\r\n");
        return path;
    }

    // A new server object, created by COM through the registered class object.
    static ComPtr<IAppServer> NewServer() {
        ComPtr<IAppServer> server;
        HRESULT hr = ::CoCreateInstance(CLSID_OmbrixCore, nullptr, CLSCTX_INPROC_SERVER, IID_IAppServer,
                                        server.OutVoid());
        EXPECT_EQ(hr, S_OK);
        return server;
    }

    // SQLite's own answer for a text, straight from the database.
    static std::vector<std::string> Column0(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            values.push_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        sqlite3_finalize(stmt);
        return values;
    }
    static std::string SqliteError(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK && stmt) rc = sqlite3_step(stmt);
        std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? "(no error)" : message;
    }

    static std::map<std::string, int> GroupsOfPrefix(size_t n) {
        std::map<std::string, int> groups;
        for (int i = 0; i < kRows; ++i) ++groups[SampleProductId(i).substr(0, n)];
        return groups;
    }

    inline static TempFolder* folder_ = nullptr;
    inline static std::wstring dll_;
    inline static HMODULE module_ = nullptr;
    inline static IClassFactory* factory_ = nullptr;
    inline static DWORD cookie_ = 0;
    inline static sqlite3* db_ = nullptr;
};
