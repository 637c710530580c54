#pragma once
// What a client's text may do on the server's SQLite connection: read the catalogue and return
// rows, nothing else. The text is judged while it is prepared, before any of it runs: SQLite
// asks the authorizer for every action the statement's program would take, so ATTACH, DETACH,
// a temporary table, view or trigger, a transaction, a PRAGMA that sets something and any
// change are refused there, and VACUUM (which asks nothing) is refused for returning no rows.
// No platform here.
#include <string_view>

#include "platform/Exception.h"
#include "server/sqlite/SqliteStatement.h"

struct sqlite3;
struct sqlite3_stmt;

class ReadOnlyAuthorizer {
public:
    // Installs itself on db for the connection's life; also lets db attach no database at all.
    explicit ReadOnlyAuthorizer(sqlite3* db);
    ~ReadOnlyAuthorizer();
    ReadOnlyAuthorizer(const ReadOnlyAuthorizer&) = delete;
    ReadOnlyAuthorizer& operator=(const ReadOnlyAuthorizer&) = delete;

    // The client's text prepared under the rules: its statement (empty for a text without one,
    // with tail after it); a refused text throws Exception(kReadOnlyRefusal), an SQL error SQLite's words.
    SqliteStatement Prepare(std::string_view sql, const char** tail);

    // Whether a prepared statement only reads and returns rows (false: refuse it unrun).
    static bool OnlyReads(sqlite3_stmt* statement);

private:
    static int Authorize(void* self, int action, const char* a, const char* b, const char* database,
                         const char* trigger);

    sqlite3* db_;
    bool judging_ = false;  // a client's text is being prepared (the server's own are not judged)
    bool refused_ = false;
};
