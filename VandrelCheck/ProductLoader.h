#pragma once
// Makes a new SQLite database with the PRODUCT table (from the schema text that ships as
// PRODUCT.sqlite.sql) and loads a shop's products into it from a CSV file in UTF-8 whose first
// line names the columns (any of the table's, in any order; PROD_ID among them). An empty field
// is no value (NULL), "" an empty text; a number column takes decimal numbers only. Everything
// goes in one transaction: a line that cannot be loaded stops the load, names the line, and
// leaves no database behind.
#include <cstdint>
#include <string>

class ProductLoader {
public:
    explicit ProductLoader(std::string schemaSql) : schema_(std::move(schemaSql)) {}
    // Returns the number of products loaded; throws Exception (UTF-8) when it cannot.
    int64_t Load(const std::wstring& csvPath, const std::wstring& databasePath) const;

private:
    std::string schema_;
};
