#include "server/sqlite/FileVersion.h"

#include <sqlite3.h>

#include <utility>

#include "server/sqlite/SqliteStatement.h"

uint64_t FileVersion::Content() {
    // The request just made read the file: its transaction brought the pager's change counter
    // up to date without another lock of the file (under Wine a lock and an unlock are
    // wineserver round trips, a good part of a small request).
    if (std::exchange(justRead_, false) && Pager() == pager_) return content_;
    int64_t version = -1;
    if (SqliteStatement stmt = SqliteStatement::Prepare(db_, "PRAGMA data_version");
        stmt && sqlite3_step(stmt.get()) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt.get(), 0);
    // Unreadable counts as changed: nothing is answered from an old result then.
    if (version < 0 || version != dataVersion_) ++content_;
    dataVersion_ = version;
    pager_ = Pager();
    return content_;
}

unsigned int FileVersion::Pager() const {
    unsigned int version = 0;
    // Changes whenever a transaction of this connection finds the file changed.
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return ~pager_;
    return version;
}

bool FileVersion::ReadHeader(unsigned char (&header)[100], int64_t& size) const {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    // No lock is needed: the header is read as one piece, and a read that meets a commit in
    // progress finds the counter already advanced, or the content of before that commit.
    sqlite3_int64 bytes = 0;
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
        file->pMethods->xFileSize(file, &bytes) != SQLITE_OK)
        return false;
    size = bytes;
    constexpr int kLegacyFormat = 1;  // the write and read versions of a rollback-journal file
    return header[18] == kLegacyFormat && header[19] == kLegacyFormat;
}

bool FileVersion::IsRollbackJournal() const {
    unsigned char header[100];
    int64_t size = 0;
    return ReadHeader(header, size);
}

std::string FileVersion::Shared() const {
    unsigned char header[100];
    int64_t size = 0;
    if (!ReadHeader(header, size)) return {};
    // The bytes as they are: the version is only ever compared with another.
    const char* bytes = reinterpret_cast<const char*>(header);
    std::string version(bytes + 24, 20);  // change counter, page count, free-list trunk and count, schema cookie
    version.append(bytes + 92, 4);        // the change counter the header's page count is valid for
    return version + ":" + std::to_string(size);
}
