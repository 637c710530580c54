#pragma once
// SQLite's own time for a text, as the benchmarks compare it: every row stepped and every value
// read the way the server reads it (the cheapest way SQLite offers).
#include <sqlite3.h>

#include <cstddef>

// Steps a prepared statement to its end; returns the last step's code (SQLITE_DONE when every
// row was read) and counts the rows.
inline int ReadEveryValue(sqlite3_stmt* stmt, long& rows) {
    const int n = sqlite3_column_count(stmt);
    volatile size_t sink = 0;
    int rc;
    rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(stmt, i);
            switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER: sink = sink + static_cast<size_t>(sqlite3_value_int64(v)); break;
                case SQLITE_FLOAT: sink = sink + static_cast<size_t>(sqlite3_value_double(v)); break;
                case SQLITE_NULL: break;
                default:
                    sqlite3_value_text(v);
                    sink = sink + static_cast<size_t>(sqlite3_value_bytes(v));
            }
        }
        ++rows;
    }
    return rc;
}
