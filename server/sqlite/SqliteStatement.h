#pragma once
// A prepared SQLite statement with one owner, finalized with it. No platform here.
#include <string_view>

#include "platform/UniqueResource.h"

struct sqlite3;
struct sqlite3_stmt;

void FinalizeSqliteStatement(sqlite3_stmt* statement);

class SqliteStatement
    : public UniqueResource<sqlite3_stmt*, PointerHandleTraits<sqlite3_stmt*, FinalizeSqliteStatement>> {
public:
    using UniqueResource::UniqueResource;

    // The first statement of sql prepared on db, tail (when given) set to what follows it;
    // empty for an error (its message stays on db) and for a text without a statement.
    static SqliteStatement Prepare(sqlite3* db, std::string_view sql, const char** tail = nullptr);
};
