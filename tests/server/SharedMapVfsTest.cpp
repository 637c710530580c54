// The VFS that shares one mapping of the database file among the connections of the process:
// connections through it read what the default VFS reads, the process holds one view of the
// file however many connections read it, the view goes with the last connection, a file that
// grew or changed under the view is still read right, and threads reading at once agree.
#include <gtest/gtest.h>

#include <windows.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "server/sqlite/SharedMapVfs.h"
#include "tools/sampledb/SampleDb.h"

namespace {

constexpr int kRows = 10000;  // about 5 MB: enough pages for the pager to fetch them mapped

// Every value of the rows in [first, last] of a table, folded in order into one number.
struct Digest {
    long rows = 0;
    uint64_t hash = 1469598103934665603ULL;
    bool operator==(const Digest& other) const { return rows == other.rows && hash == other.hash; }
};

Digest ReadRows(sqlite3* db, const std::string& table = "PRODUCT", int64_t first = 0, int64_t last = INT64_MAX) {
    Digest digest;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT * FROM " + table + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        return digest;
    }
    sqlite3_bind_int64(stmt, 1, first);
    sqlite3_bind_int64(stmt, 2, last);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            const int n = sqlite3_column_bytes(stmt, i);
            for (int k = 0; k < n; ++k) digest.hash = (digest.hash ^ text[k]) * 1099511628211ULL;
            digest.hash = (digest.hash ^ 0xFF) * 1099511628211ULL;
        }
        ++digest.rows;
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return digest;
}

// Bytes of the process's address space taken by views of files.
int64_t MappedBytes() {
    int64_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* address = nullptr; VirtualQuery(address, &info, sizeof info) == sizeof info;
         address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_MAPPED) total += static_cast<int64_t>(info.RegionSize);
    }
    return total;
}

int64_t FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// True when nobody has the file open: an open with no sharing at all succeeds.
bool NobodyHasOpen(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

class SharedMapVfsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source_ = ::testing::TempDir() + "shared-map-source.db";
        SampleDbOptions options;
        options.rows = kRows;
        MakeSampleDatabase(source_, options);
    }
    static void TearDownTestSuite() { DeleteFileA(source_.c_str()); }

    void SetUp() override {
        ASSERT_NE(SharedMapVfs::Name(), nullptr);
        path_ = ::testing::TempDir() + "shared-map-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
        ASSERT_TRUE(CopyFileA(source_.c_str(), path_.c_str(), FALSE));
        for (char& c : path_)
            if (c == '/') c = '\\';
        sqlite3* db = Open(nullptr, 0);
        reference_ = ReadRows(db);
        sqlite3_close(db);
        ASSERT_EQ(reference_.rows, kRows);
    }
    void TearDown() override {
        for (sqlite3* db : open_) sqlite3_close(db);
        DeleteFileA(path_.c_str());
    }

    // A read-only connection through vfs (nullptr: the default one) with mmapSize as its limit.
    sqlite3* Open(const char* vfs, int64_t mmapSize, const std::string& path = std::string()) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2((path.empty() ? path_ : path).c_str(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        // Under Windows two connections taking their read locks at the same moment refuse each
        // other for an instant: they wait for it, as the server's connections do.
        sqlite3_busy_timeout(db, 1000);
        const std::string pragma = "PRAGMA mmap_size=" + std::to_string(mmapSize);
        EXPECT_EQ(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        return db;
    }
    sqlite3* OpenKept(const char* vfs, int64_t mmapSize = 1 << 30) {
        open_.push_back(Open(vfs, mmapSize));
        return open_.back();
    }
    void CloseKept(sqlite3* db) {
        sqlite3_close(db);
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (*it == db) {
                open_.erase(it);
                break;
            }
    }

    // A writable connection through the default VFS commits sql.
    void CommitElsewhere(const char* sql) {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
        sqlite3_close(writer);
    }

    static std::string source_;
    std::string path_;
    Digest reference_;
    std::vector<sqlite3*> open_;
};

std::string SharedMapVfsTest::source_;

TEST_F(SharedMapVfsTest, ConnectionsReadTheSameRowsFromOneViewOfTheFile) {
    struct Case {
        bool shared;
        int connections;
        int views;  // views of the whole file the process holds while they are open
    } cases[] = {
        {false, 5, 5},  // the default VFS, to show what is counted
        {true, 2, 1},
        {true, 5, 1},
    };
    const int64_t fileBytes = FileBytes(path_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shared ? "shared" : "default") + " x" + std::to_string(c.connections));
        const int64_t before = MappedBytes();
        for (int i = 0; i < c.connections; ++i) {
            sqlite3* db = OpenKept(c.shared ? SharedMapVfs::Name() : nullptr);
            EXPECT_TRUE(ReadRows(db) == reference_);
            // Mapped pages take no room in the connection's page cache: the rows came from the view.
            int cacheUsed = 0, highest = 0;
            sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &cacheUsed, &highest, 0);
            EXPECT_LT(cacheUsed, fileBytes / 4);
        }
        const int64_t mapped = MappedBytes() - before;
        EXPECT_GE(mapped, c.views * fileBytes - c.views * 65536);
        EXPECT_LT(mapped, (c.views + 1) * fileBytes - 65536);
        while (!open_.empty()) CloseKept(open_.back());
        EXPECT_LT(MappedBytes() - before, fileBytes / 2);
    }
}

TEST_F(SharedMapVfsTest, TheViewStaysWithTheLastConnectionAndThenTheFileIsFree) {
    const int64_t before = MappedBytes();
    sqlite3* first = OpenKept(SharedMapVfs::Name());
    sqlite3* second = OpenKept(SharedMapVfs::Name());
    EXPECT_TRUE(ReadRows(first) == reference_);
    EXPECT_TRUE(ReadRows(second) == reference_);
    CloseKept(first);
    EXPECT_TRUE(ReadRows(second) == reference_);  // its pages still come from the shared view
    CloseKept(second);

    EXPECT_LT(MappedBytes() - before, FileBytes(path_) / 2);
    EXPECT_TRUE(NobodyHasOpen(path_));
    const std::string moved = path_ + ".moved";
    ASSERT_TRUE(MoveFileExA(path_.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
    EXPECT_TRUE(MoveFileExA(moved.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
}

TEST_F(SharedMapVfsTest, PathsThatDifferOnlyInCaseShareTheView) {
    const int64_t before = MappedBytes();
    std::string upper = path_;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    sqlite3* lower = OpenKept(SharedMapVfs::Name());
    open_.push_back(Open(SharedMapVfs::Name(), 1 << 30, upper));
    EXPECT_TRUE(ReadRows(lower) == reference_);
    EXPECT_TRUE(ReadRows(open_.back()) == reference_);
    EXPECT_LT(MappedBytes() - before, 2 * FileBytes(path_) - 65536);
}

// Each connection is given pages inside its own limit only; the view is as large as the limit
// of the connection that first needed it, and pages past it are read.
TEST_F(SharedMapVfsTest, EachConnectionKeepsToItsOwnLimit) {
    struct Case {
        int64_t firstLimit, secondLimit;
    } cases[] = {
        {1 << 20, 1 << 30},
        {(1 << 20) + 100, 1 << 30},  // the view ends inside a page: that page is read
        {1 << 30, 1 << 20},
        {1 << 30, 0},
    };
    const int64_t fileBytes = FileBytes(path_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstLimit) + " then " + std::to_string(c.secondLimit));
        const int64_t before = MappedBytes();
        sqlite3* first = OpenKept(SharedMapVfs::Name(), c.firstLimit);
        sqlite3* second = OpenKept(SharedMapVfs::Name(), c.secondLimit);
        EXPECT_TRUE(ReadRows(first) == reference_);
        EXPECT_TRUE(ReadRows(second) == reference_);
        const int64_t viewBytes = c.firstLimit < fileBytes ? c.firstLimit : fileBytes;
        const int64_t mapped = MappedBytes() - before;
        EXPECT_GE(mapped, viewBytes - 65536);
        EXPECT_LE(mapped, viewBytes + 65536);
        while (!open_.empty()) CloseKept(open_.back());
    }
}

// Another connection changes pages inside the view and adds pages past it: a connection that
// made the view reads both right (the new pages through ordinary reads).
TEST_F(SharedMapVfsTest, AFileChangedAndGrownUnderTheViewIsReadRight) {
    sqlite3* reader = OpenKept(SharedMapVfs::Name());
    ASSERT_TRUE(ReadRows(reader) == reference_);
    const int64_t mappedBytes = FileBytes(path_);

    CommitElsewhere("UPDATE PRODUCT SET PROD_NAME = 'changed ' || rowid WHERE rowid % 7 = 0;"
                    "CREATE TABLE GROWN AS SELECT * FROM PRODUCT;");
    ASSERT_GT(FileBytes(path_), mappedBytes + mappedBytes / 2);

    sqlite3* fresh = Open(nullptr, 0);
    const Digest changed = ReadRows(fresh);
    EXPECT_TRUE(ReadRows(fresh, "GROWN") == changed);
    sqlite3_close(fresh);
    EXPECT_FALSE(changed == reference_);

    EXPECT_TRUE(ReadRows(reader) == changed);
    EXPECT_TRUE(ReadRows(reader, "GROWN") == changed);
    sqlite3* late = OpenKept(SharedMapVfs::Name());  // shares the view made before the growth
    EXPECT_TRUE(ReadRows(late, "GROWN") == changed);
}

struct RangeRead {
    sqlite3* db;
    int64_t first, last;
    Digest digest;
};

DWORD WINAPI ReadRange(void* arg) {
    RangeRead* read = static_cast<RangeRead*>(arg);
    read->digest = ReadRows(read->db, "PRODUCT", read->first, read->last);
    return 0;
}

TEST_F(SharedMapVfsTest, FourThreadsReadingRangesAtOnceGetWhatOneReaderGets) {
    constexpr int kParts = 4;
    const int64_t before = MappedBytes();
    std::vector<RangeRead> reads;
    for (int i = 0; i < kParts; ++i)
        reads.push_back({OpenKept(SharedMapVfs::Name()), 1 + int64_t{kRows} * i / kParts,
                         int64_t{kRows} * (i + 1) / kParts, Digest()});
    std::vector<HANDLE> threads;
    for (RangeRead& read : reads) threads.push_back(CreateThread(nullptr, 0, ReadRange, &read, 0, nullptr));
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    EXPECT_LT(MappedBytes() - before, 2 * FileBytes(path_) - 65536);

    sqlite3* one = Open(nullptr, 0);
    long rows = 0;
    for (const RangeRead& read : reads) {
        EXPECT_TRUE(read.digest == ReadRows(one, "PRODUCT", read.first, read.last)) << read.first;
        EXPECT_GT(read.digest.rows, 0);
        rows += read.digest.rows;
    }
    sqlite3_close(one);
    EXPECT_EQ(rows, kRows);
}

}  // namespace
