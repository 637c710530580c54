// libFuzzer target for the server's FIRST/SKIP rewrite, with SQLite as the oracle. The input
// gives the counts, the keywords' spelling and the rest of the statement; the fuzzer composes
// "SELECT FIRST n SKIP m rest" and rewrites it. Whenever the rest alone makes one statement
// that SQLite runs, the rewritten text must also be one statement and return exactly the rows
// that the rest returns after skipping m and keeping n: a limit that a comment, a string or a
// semicolon displaced shows as too many rows or a second statement.
#include <sqlite3.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "server/sql/SqlText.h"

namespace {

constexpr int kMaxRows = 200;

// A small table, read-only through an authoriser: no writes, no attach, no pragma and no
// random functions, so both texts see the same rows.
int Authorise(void*, int action, const char* a, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT: case SQLITE_READ: case SQLITE_RECURSIVE: return SQLITE_OK;
        case SQLITE_FUNCTION:
            return a && (std::strcmp(a, "random") == 0 || std::strcmp(a, "randomblob") == 0 ||
                         std::strcmp(a, "changes") == 0 || std::strcmp(a, "total_changes") == 0 ||
                         std::strcmp(a, "last_insert_rowid") == 0)
                       ? SQLITE_DENY
                       : SQLITE_OK;
        default: return SQLITE_DENY;
    }
}

int Interrupt(void*) { return 1; }  // a statement that runs too long stops

sqlite3* Database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE TABLE PRODUCT(PROD_ID TEXT PRIMARY KEY, NAME TEXT, PRICE REAL);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<30) "
                     "INSERT INTO PRODUCT SELECT printf('A%03d',i), 'first '||i, i*1.5 FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_set_authorizer(d, Authorise, nullptr);
        sqlite3_progress_handler(d, 100000, Interrupt, nullptr);
        return d;
    }();
    return db;
}

bool BlankTail(const char* tail, const std::string& text) {
    return IsBlankSql(std::string_view(tail, static_cast<size_t>(text.data() + text.size() - tail)));
}

// Rows of a text that prepares as one query; -1 when SQLite refuses it or it is more than one.
int CountRows(const std::string& text, int cap, bool& oneStatement) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    oneStatement = false;
    if (sqlite3_prepare_v2(Database(), text.data(), static_cast<int>(text.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return -1;
    }
    oneStatement = BlankTail(tail, text);
    int rows = 0, rc;
    while (rows <= cap && (rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    sqlite3_finalize(stmt);
    return rows <= cap && rc != SQLITE_DONE ? -1 : rows;
}

// True when the text holds the word LIMIT in any letter case, anywhere (a string, a comment).
bool MentionsLimit(const std::string& text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("LIMIT") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int first = data[0] % 12, skip = data[1] % 12, form = data[2];
    std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    if (rest.find('\0') != std::string::npos) return 0;  // a command text has no NUL
    const char* select[] = {"SELECT", "select", "  /* c */ Select\r\n"};
    const char* gap[] = {" ", "\n", " /* g */ ", " -- g\n"};
    const bool withFirst = form & 1, withSkip = (form & 2) || !withFirst;
    std::string text = select[(form >> 2) % 3];
    if (withFirst) text += gap[(form >> 4) % 4] + std::string(form & 0x40 ? "first" : "FIRST") + " " + std::to_string(first);
    if (withSkip) text += gap[(form >> 6) % 4] + std::string("SKIP ") + std::to_string(skip);
    text += " " + rest;

    const std::string rewritten = RewriteFirstSkip(text);
    bool plainOne = false, rewrittenOne = false;
    const int all = CountRows("SELECT " + rest, kMaxRows, plainOne);
    if (all < 0 || !plainOne || all > kMaxRows) return 0;  // not a query SQLite runs alone
    const int rows = CountRows(rewritten, kMaxRows, rewrittenOne);
    // SQLite may refuse the rewritten text only when the rest has a limit of its own (a second
    // LIMIT); a query that ran without FIRST/SKIP must run with them.
    if (rows < 0) {
        if (!MentionsLimit(rest)) __builtin_trap();
        return 0;
    }
    if (!rewrittenOne) __builtin_trap();
    const int skipped = withSkip ? skip : 0;
    int expected = all > skipped ? all - skipped : 0;
    if (withFirst && expected > first) expected = first;
    if (rows != expected) __builtin_trap();
    return 0;
}
