#pragma once
// The sample product database: table PRODUCT with the product record's 59 columns in their
// order, PROD_ID its key and indexes on PROD_NAME and PROD_BARCODE, filled with deterministic,
// realistic rows (Traditional Chinese names and specifications in UTF-8, EAN-13 barcodes,
// suppliers, prices, category codes, some nulls). Row i is the same
// in every database made with at least i + 1 rows. Platform-free; used by the native generator
// and, cross-compiled, by the tests and benchmarks that make their own databases.
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

enum class SampleKind { Text, Float, Integer };

struct SampleColumn {
    const char* name;
    SampleKind kind;
    int size;  // declared width of a text column; 0 for numbers
};

// The product record's columns, in order.
const std::vector<SampleColumn>& SampleProductColumns();

// The CREATE TABLE statement for PRODUCT.
std::string SampleProductSchema();

struct SampleDbOptions {
    int64_t rows = 20000;
    // Expression indexes on the leading one and two characters of PROD_ID, which the prefix
    // group and member texts of the dialog use as they are written.
    bool prefixIndexes = true;
};

// Fills an open, empty database. Throws std::runtime_error with SQLite's message on failure.
void WriteSampleDatabase(sqlite3* db, const SampleDbOptions& options);

// Creates (or replaces) the file and fills it. utf8Path is passed to sqlite3_open_v2.
void MakeSampleDatabase(const std::string& utf8Path, const SampleDbOptions& options);

// The value of row i's PROD_ID, as WriteSampleDatabase stores it.
std::string SampleProductId(int64_t row);
