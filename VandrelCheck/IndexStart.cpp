#include "VandrelCheck/IndexStart.h"

#include <sqlite3.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace {

class ReadOnlyDatabase {
public:
    explicit ReadOnlyDatabase(const std::wstring& path) {
        if (sqlite3_open_v2(Utf8FromWide(path).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw Exception(message);
        }
        sqlite3_busy_timeout(db_, 2000);
    }
    ~ReadOnlyDatabase() { sqlite3_close(db_); }
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    // Each row of `sql` (one text parameter) as texts.
    std::vector<std::vector<std::string>> Rows(const char* sql, const std::string& parameter) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db_));
        sqlite3_bind_text(stmt, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
        std::vector<std::vector<std::string>> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw Exception(sqlite3_errmsg(db_));
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::vector<IndexStart> SqliteIndexStarts(const std::wstring& databasePath, const std::string& table) {
    ReadOnlyDatabase db(databasePath);
    std::vector<IndexStart> starts;
    for (const auto& index : db.Rows("SELECT name, partial FROM pragma_index_list(?1)", table)) {
        IndexStart start;
        start.name = index[0];
        start.partial = index[1] == "1";
        auto columns = db.Rows("SELECT name, coll FROM pragma_index_xinfo(?1) WHERE seqno = 0", start.name);
        if (!columns.empty()) {
            start.column = columns[0][0];
            start.collation = columns[0][1];
        }
        starts.push_back(start);
    }
    return starts;
}
