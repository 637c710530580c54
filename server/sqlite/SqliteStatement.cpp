#include "server/sqlite/SqliteStatement.h"

#include <sqlite3.h>

void FinalizeSqliteStatement(sqlite3_stmt* statement) { sqlite3_finalize(statement); }

SqliteStatement SqliteStatement::Prepare(sqlite3* db, std::string_view sql, const char** tail) {
    sqlite3_stmt* statement = nullptr;
    // On an error SQLite leaves no statement behind.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, tail) != SQLITE_OK)
        return SqliteStatement();
    return SqliteStatement(statement);
}
