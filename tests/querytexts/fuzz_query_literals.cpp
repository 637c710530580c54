// libFuzzer target for the literals of the condition and member texts, with SQLite as the
// oracle. The input is a value (and a prefix length text after the first line break); the
// condition line and the member query built from it must each be one statement that selects
// exactly the rows the same comparison selects with the value bound as a parameter.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FrmSearch/QueryTexts.h"
#include "platform/Exception.h"

namespace {

sqlite3* Database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d, "CREATE TABLE PRODUCT(PROD_ID TEXT, NAME TEXT);", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

void Insert(const std::string& id, const std::string& name) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(Database(), "INSERT INTO PRODUCT VALUES(?,?)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

// Rows of `sql`, with `bound` as its one parameter when given; -1 when it is not exactly one
// statement that SQLite runs.
int Rows(const std::string& sql, const std::string* bound) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(Database(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return -1;
    }
    if (tail != sql.data() + sql.size()) {
        sqlite3_finalize(stmt);
        return -1;
    }
    if (bound) sqlite3_bind_text(stmt, 1, bound->data(), static_cast<int>(bound->size()), SQLITE_TRANSIENT);
    int rows = 0, rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? rows : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string::npos) return 0;  // an edit's text has no NUL
    size_t lineBreak = input.find('\n');
    const std::string value = input.substr(0, lineBreak);
    const std::string lengthText = lineBreak == std::string::npos ? "2" : input.substr(lineBreak + 1, 4);

    sqlite3_exec(Database(), "DELETE FROM PRODUCT", nullptr, nullptr, nullptr);
    Insert(value, value);
    Insert(value + "x", "x" + value);
    Insert("'", "' OR 1=1 --");
    Insert("A1", value);

    const std::string condition = ConditionOpeningLine("PRODUCT") + ConditionLine("WHERE", "NAME", "=", value);
    const int byLiteral = Rows(condition, nullptr);
    if (byLiteral < 0 || byLiteral != Rows("SELECT * FROM PRODUCT WHERE NAME = ?", &value)) __builtin_trap();

    std::string member;
    try {
        member = MemberQuery(value, "PROD_ID", lengthText, "PRODUCT");
    } catch (const Exception&) {
        if (IsPlainIntegerText(lengthText)) __builtin_trap();
        return 0;
    }
    const std::string bound = "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1," + lengthText + ")=? ORDER BY PROD_ID";
    const int members = Rows(member, nullptr);
    if (members < 0 || members != Rows(bound, &value)) __builtin_trap();
    return 0;
}
