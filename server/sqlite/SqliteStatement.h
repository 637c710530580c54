#pragma once
// A prepared SQLite statement with one owner, finalized with it. No platform here.
#include <string_view>

#include "platform/UniqueResource.h"

struct sqlite3;
struct sqlite3_stmt;

struct SqliteStatementTraits {
    static sqlite3_stmt* Invalid() { return nullptr; }
    static bool IsValid(sqlite3_stmt* statement) { return statement != nullptr; }
    static void Close(sqlite3_stmt* statement);
};

class SqliteStatement : public UniqueResource<sqlite3_stmt*, SqliteStatementTraits> {
public:
    using UniqueResource::UniqueResource;

    // The first statement of sql prepared on db, tail (when given) set to what follows it;
    // empty for an error (its message stays on db) and for a text without a statement.
    static SqliteStatement Prepare(sqlite3* db, std::string_view sql, const char** tail = nullptr);
};
