#include "server/sqlite/SqliteConnection.h"

#include <sqlite3.h>

void CloseSqliteConnection(sqlite3* db) { sqlite3_close(db); }

int SqliteConnection::Open(const std::string& path, int flags, const char* vfs) {
    Close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, vfs);
    reset(db);
    return rc;
}

const char* SqliteConnection::ErrorMessage() const { return get() ? sqlite3_errmsg(get()) : "out of memory"; }
