#include "server/sqlite/ReadOnlyAuthorizer.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

#include "server/sql/SqlTokens.h"

namespace {

// PRAGMAs that only tell: about a table or an index (their argument names it), or the
// connection's state when they are given no value.
bool TellsOnly(const char* pragma, const char* argument) {
    static const char* const kAboutObjects[] = {"table_info", "table_xinfo", "index_list", "index_info",
                                                "index_xinfo", "foreign_key_list"};
    static const char* const kStateWithoutValue[] = {"data_version", "schema_version", "user_version",
                                                     "application_id", "page_count", "page_size",
                                                     "freelist_count", "encoding", "collation_list",
                                                     "function_list", "pragma_list", "table_list",
                                                     "database_list", "compile_options"};
    if (!pragma) return false;
    for (const char* name : kAboutObjects)
        if (sqlite3_stricmp(pragma, name) == 0) return true;
    if (argument) return false;
    for (const char* name : kStateWithoutValue)
        if (sqlite3_stricmp(pragma, name) == 0) return true;
    return false;
}

}  // namespace

ReadOnlyAuthorizer::ReadOnlyAuthorizer(sqlite3* db) : db_(db) {
    sqlite3_set_authorizer(db_, Authorize, this);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

ReadOnlyAuthorizer::~ReadOnlyAuthorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

int ReadOnlyAuthorizer::Authorize(void* context, int action, const char* a, const char* b, const char*,
                                  const char*) {
    auto* self = static_cast<ReadOnlyAuthorizer*>(context);
    if (!self->judging_) return SQLITE_OK;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_PRAGMA:
            if (TellsOnly(a, b)) return SQLITE_OK;
            break;
        default:
            break;
    }
    self->refused_ = true;
    return SQLITE_DENY;
}

SqliteStatement ReadOnlyAuthorizer::Prepare(std::string_view sql, const char** tail) {
    judging_ = true;
    refused_ = false;
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &prepared, tail);
    judging_ = false;
    SqliteStatement statement(prepared);
    if (rc == SQLITE_OK && statement && !OnlyReads(statement.get())) throw Exception(kReadOnlyRefusal);
    if (rc == SQLITE_OK) return statement;
    if (std::exchange(refused_, false) || rc == SQLITE_AUTH) throw Exception(kReadOnlyRefusal);
    throw Exception(sqlite3_errmsg(db_));
}

bool ReadOnlyAuthorizer::OnlyReads(sqlite3_stmt* statement) {
    return sqlite3_column_count(statement) > 0 && sqlite3_stmt_readonly(statement);
}
