#pragma once
// The catalogue as the file holds it while nobody writes: the answers every request of the soak
// must give, read once before the writer starts, with SQLite alone on a read-only connection of
// this program (closed again before the soak begins).
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/soakbench/Expectation.h"

class CatalogueBaseline {
public:
    // Throws Exception when the file cannot be opened.
    explicit CatalogueBaseline(const std::string& databaseUtf8);
    ~CatalogueBaseline();
    CatalogueBaseline(const CatalogueBaseline&) = delete;
    CatalogueBaseline& operator=(const CatalogueBaseline&) = delete;

    // The rows of a group text (key, count), in SQLite's order.
    std::vector<Expectation::Group> Groups(const std::string& sql) const;
    // The PROD_IDs of a text's rows, sorted.
    std::vector<std::string> ProductIds(const std::string& sql) const;
    // Every PROD_ID of the table, sorted.
    std::shared_ptr<const std::vector<std::string>> Catalogue() const { return catalogue_; }
    // The file's journal mode as SQLite names it (delete, wal, ...).
    std::string JournalMode() const;

private:
    sqlite3_stmt* Prepare(const std::string& sql) const;

    sqlite3* db_ = nullptr;
    std::shared_ptr<const std::vector<std::string>> catalogue_;
};
