#pragma once
// A connection to an SQLite database with one owner, closed with it. No platform here.
#include <string>

#include "platform/UniqueResource.h"

struct sqlite3;

// Its statements' owners end first: sqlite3_close leaves a connection with a statement not
// finalized open.
void CloseSqliteConnection(sqlite3* db);

class SqliteConnection : public UniqueResource<sqlite3*, PointerHandleTraits<sqlite3*, CloseSqliteConnection>> {
public:
    using UniqueResource::UniqueResource;

    // Opens path (UTF-8) as sqlite3_open_v2 does with flags and vfs (null: the default), in
    // place of what it held: SQLITE_OK or SQLite's code. A connection that failed to open is
    // kept for its message (ErrorMessage) until it is closed; none is when memory ran out.
    int Open(const std::string& path, int flags, const char* vfs = nullptr);
    // SQLite's message for the last failure of the connection ("out of memory" without one).
    const char* ErrorMessage() const;
    void Close() { reset(); }
};
