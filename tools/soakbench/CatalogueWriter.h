#pragma once
// Another program writing the catalogue, as a shop's price update does: one connection, read-write,
// that commits batches of products, each in one transaction that deletes the batch's rows and
// inserts the same rows again (so the products are the same at every commit, their rowids and
// pages are not). Waits up to 10 s for the readers' locks, as a writer that must get its batch
// in does.
#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class CatalogueWriter {
public:
    struct Batch {
        double lockWaitMs = 0;  // BEGIN IMMEDIATE: waiting for the write lock
        double writeMs = 0;     // the deletes and inserts
        double commitMs = 0;    // COMMIT: in rollback-journal mode the readers are shut out meanwhile
    };
    struct Checkpoint {
        bool complete = false;  // the whole WAL copied into the file and the WAL truncated
        double ms = 0;
    };

    // Opens DATABASE read-write and sets its journal mode ("delete" or "wal"). Throws Exception.
    CatalogueWriter(const std::string& databaseUtf8, const std::string& journalMode, unsigned seed);
    ~CatalogueWriter();
    CatalogueWriter(const CatalogueWriter&) = delete;
    CatalogueWriter& operator=(const CatalogueWriter&) = delete;

    // `size` products chosen at random, deleted and inserted again in one transaction. Throws
    // Exception (the transaction rolled back) when it cannot be committed.
    Batch CommitBatch(size_t size);
    // PRAGMA wal_checkpoint(TRUNCATE).
    Checkpoint CheckpointTruncate();
    const std::string& JournalMode() const { return journalMode_; }
    size_t Products() const { return ids_.size(); }

private:
    void Exec(const char* sql);
    std::vector<std::string> ChooseIds(size_t size);
    void CopyIntoBatch(const std::vector<std::string>& ids);
    void MoveBatch(size_t size);
    void Rollback();

    sqlite3* db_ = nullptr;
    std::string journalMode_;
    std::vector<std::string> ids_;
    std::mt19937 random_;
};
