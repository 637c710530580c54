#include "tools/soakbench/CatalogueBaseline.h"

#include <algorithm>
#include <functional>

#include "platform/Exception.h"

namespace {

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Steps to the end; a step that fails is the file's fault here, not the benchmark's to count.
void StepAll(sqlite3* db, sqlite3_stmt* stmt, const std::function<void(sqlite3_stmt*)>& row) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw Exception(std::string("reading the catalogue: ") + sqlite3_errmsg(db));
}

}  // namespace

CatalogueBaseline::CatalogueBaseline(const std::string& databaseUtf8) {
    if (sqlite3_open_v2(databaseUtf8.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw Exception("cannot open " + databaseUtf8 + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    catalogue_ = std::make_shared<const std::vector<std::string>>(ProductIds("SELECT PROD_ID FROM PRODUCT"));
}

CatalogueBaseline::~CatalogueBaseline() { sqlite3_close(db_); }

sqlite3_stmt* CatalogueBaseline::Prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw Exception("cannot prepare " + sql + ": " + sqlite3_errmsg(db_));
    return stmt;
}

std::vector<Expectation::Group> CatalogueBaseline::Groups(const std::string& sql) const {
    std::vector<Expectation::Group> groups;
    StepAll(db_, Prepare(sql), [&](sqlite3_stmt* stmt) {
        groups.push_back({sqlite3_column_type(stmt, 0) == SQLITE_NULL, ColumnText(stmt, 0), sqlite3_column_int64(stmt, 1)});
    });
    return groups;
}

std::vector<std::string> CatalogueBaseline::ProductIds(const std::string& sql) const {
    sqlite3_stmt* stmt = Prepare(sql);
    int column = 0;
    while (column < sqlite3_column_count(stmt) && std::string(sqlite3_column_name(stmt, column)) != "PROD_ID") ++column;
    if (column == sqlite3_column_count(stmt)) {
        sqlite3_finalize(stmt);
        throw Exception("no PROD_ID in " + sql);
    }
    std::vector<std::string> ids;
    StepAll(db_, stmt, [&](sqlite3_stmt* s) { ids.push_back(ColumnText(s, column)); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string CatalogueBaseline::JournalMode() const {
    std::string mode;
    StepAll(db_, Prepare("PRAGMA journal_mode"), [&](sqlite3_stmt* stmt) { mode = ColumnText(stmt, 0); });
    return mode;
}
