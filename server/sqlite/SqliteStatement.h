#pragma once
// A prepared SQLite statement with one owner, finalized with it. No platform here.
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    SqliteStatement() = default;
    // Takes over a statement already prepared (null: none).
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatement() { reset(); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.release()) {}
    SqliteStatement& operator=(SqliteStatement&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    // The first statement of sql prepared on db, tail (when given) set to what follows it;
    // empty for an error (its message stays on db) and for a text without a statement.
    static SqliteStatement Prepare(sqlite3* db, std::string_view sql, const char** tail = nullptr);

    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* release() { return std::exchange(statement_, nullptr); }
    void reset(sqlite3_stmt* statement = nullptr);

private:
    sqlite3_stmt* statement_ = nullptr;
};
