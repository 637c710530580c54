#pragma once
// A connection to an SQLite database with one owner, closed with it. No platform here.
#include <string>
#include <utility>

struct sqlite3;

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection() { Close(); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    SqliteConnection(SqliteConnection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    SqliteConnection& operator=(SqliteConnection&& other) noexcept {
        if (this != &other) {
            Close();
            db_ = std::exchange(other.db_, nullptr);
        }
        return *this;
    }

    // Opens path (UTF-8) as sqlite3_open_v2 does with flags and vfs (null: the default), in
    // place of what it held: SQLITE_OK or SQLite's code. A connection that failed to open is
    // kept for its message (ErrorMessage) until it is closed; none is when memory ran out.
    int Open(const std::string& path, int flags, const char* vfs = nullptr);
    // SQLite's message for the last failure of the connection ("out of memory" without one).
    const char* ErrorMessage() const;
    void Close();

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};
