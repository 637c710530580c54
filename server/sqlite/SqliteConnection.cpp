#include "server/sqlite/SqliteConnection.h"

#include <sqlite3.h>

int SqliteConnection::Open(const std::string& path, int flags, const char* vfs) {
    Close();
    return sqlite3_open_v2(path.c_str(), &db_, flags, vfs);
}

const char* SqliteConnection::ErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

void SqliteConnection::Close() {
    // Its statements' owners end first: sqlite3_close leaves a connection with a statement
    // not finalized open.
    sqlite3_close(std::exchange(db_, nullptr));
}
