#pragma once
// The first column of each index of an SQLite table, read from the file itself (read-only):
// what decides whether the server can answer the dialog's texts on a field from an index.
#include <string>
#include <vector>

struct IndexStart {
    std::string name;
    std::string column;     // empty for an index that begins with an expression
    std::string collation;  // BINARY unless the index says otherwise
    bool partial = false;   // has a WHERE clause
};

// Throws Exception with SQLite's words when the file cannot be read.
std::vector<IndexStart> SqliteIndexStarts(const std::wstring& databasePath, const std::string& table);
