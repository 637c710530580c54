#include "tools/soakbench/CatalogueWriter.h"

#include <algorithm>
#include <set>

#include "platform/Exception.h"
#include "tools/dialogbench/BenchClock.h"

namespace {

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

CatalogueWriter::CatalogueWriter(const std::string& databaseUtf8, const std::string& journalMode, unsigned seed)
    : random_(seed) {
    if (sqlite3_open_v2(databaseUtf8.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw Exception("cannot open " + databaseUtf8 + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    Exec("PRAGMA temp_store=MEMORY");
    const std::string pragma = "PRAGMA journal_mode=" + journalMode;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, pragma.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw Exception(pragma + ": " + sqlite3_errmsg(db_));
    if (sqlite3_step(stmt) == SQLITE_ROW) journalMode_ = ColumnText(stmt, 0);
    sqlite3_finalize(stmt);
    if (journalMode_ != journalMode) throw Exception(pragma + " left the file in mode '" + journalMode_ + "'");

    if (sqlite3_prepare_v2(db_, "SELECT PROD_ID FROM PRODUCT", -1, &stmt, nullptr) != SQLITE_OK)
        throw Exception(std::string("reading the products: ") + sqlite3_errmsg(db_));
    while (sqlite3_step(stmt) == SQLITE_ROW) ids_.push_back(ColumnText(stmt, 0));
    sqlite3_finalize(stmt);
    Exec("CREATE TEMP TABLE soak_batch AS SELECT * FROM main.PRODUCT WHERE 0");
}

CatalogueWriter::~CatalogueWriter() { sqlite3_close(db_); }

void CatalogueWriter::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw Exception(why);
    }
}

std::vector<std::string> CatalogueWriter::ChooseIds(size_t size) {
    size = std::min(size, ids_.size());
    std::set<size_t> chosen;
    std::uniform_int_distribution<size_t> any(0, ids_.size() - 1);
    while (chosen.size() < size) chosen.insert(any(random_));
    std::vector<std::string> ids;
    for (size_t i : chosen) ids.push_back(ids_[i]);
    return ids;
}

void CatalogueWriter::CopyIntoBatch(const std::vector<std::string>& ids) {
    Exec("DELETE FROM temp.soak_batch");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO temp.soak_batch SELECT * FROM main.PRODUCT WHERE PROD_ID = ?1", -1, &stmt,
                           nullptr) != SQLITE_OK)
        throw Exception(sqlite3_errmsg(db_));
    for (const std::string& id : ids) {
        sqlite3_bind_text(stmt, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            std::string why = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            throw Exception(why);
        }
    }
    sqlite3_finalize(stmt);
}

void CatalogueWriter::MoveBatch(size_t size) {
    Exec("DELETE FROM main.PRODUCT WHERE PROD_ID IN (SELECT PROD_ID FROM temp.soak_batch)");
    const size_t deleted = static_cast<size_t>(sqlite3_changes(db_));
    Exec("INSERT INTO main.PRODUCT SELECT * FROM temp.soak_batch");
    const size_t inserted = static_cast<size_t>(sqlite3_changes(db_));
    if (deleted != size || inserted != size)
        throw Exception("the batch deleted " + std::to_string(deleted) + " and inserted " + std::to_string(inserted) +
                        " of " + std::to_string(size) + " products");
}

void CatalogueWriter::Rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

CatalogueWriter::Batch CatalogueWriter::CommitBatch(size_t size) {
    const std::vector<std::string> ids = ChooseIds(size);
    Batch b;
    const double start = NowMs();
    try {
        Exec("BEGIN IMMEDIATE");
        const double locked = NowMs();
        CopyIntoBatch(ids);
        MoveBatch(ids.size());
        const double written = NowMs();
        Exec("COMMIT");
        b.lockWaitMs = locked - start;
        b.writeMs = written - locked;
        b.commitMs = NowMs() - written;
    } catch (const Exception&) {
        Rollback();
        throw;
    }
    return b;
}

CatalogueWriter::Checkpoint CatalogueWriter::CheckpointTruncate() {
    Checkpoint c;
    const double start = NowMs();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &stmt, nullptr) != SQLITE_OK)
        throw Exception(sqlite3_errmsg(db_));
    // One row: busy (1 when it could not finish), the WAL's frames, the frames copied.
    if (sqlite3_step(stmt) == SQLITE_ROW) c.complete = sqlite3_column_int(stmt, 0) == 0;
    sqlite3_finalize(stmt);
    c.ms = NowMs() - start;
    return c;
}
