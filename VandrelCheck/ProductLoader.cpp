#include "VandrelCheck/ProductLoader.h"

#include <windows.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VandrelCheck/CsvReader.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

namespace {

enum class ColumnKind { Text, Integer, Real };

struct TargetColumn {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
};

// SQLite's own affinity rules for a declared type, as far as the loader needs them.
ColumnKind KindOf(std::string declared) {
    for (char& c : declared) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (declared.find("INT") != std::string::npos) return ColumnKind::Integer;
    if (declared.find("CHAR") != std::string::npos || declared.find("CLOB") != std::string::npos ||
        declared.find("TEXT") != std::string::npos)
        return ColumnKind::Text;
    if (declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
        declared.find("DOUB") != std::string::npos || declared.find("NUM") != std::string::npos ||
        declared.find("DEC") != std::string::npos || declared.find("MONEY") != std::string::npos)
        return ColumnKind::Real;
    return ColumnKind::Text;
}

class Database {
public:
    explicit Database(const std::wstring& path) {
        int rc = sqlite3_open_v2(Utf8FromWide(path).c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw Exception("Cannot create " + Utf8FromWide(path) + ": " + message);
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    sqlite3* Get() const { return db_; }
    void Exec(const std::string& sql) const {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw Exception(message);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::vector<TargetColumn> TableColumns(sqlite3* db) {
    Statement info(db, "SELECT name, type FROM pragma_table_info('PRODUCT')");
    std::vector<TargetColumn> columns;
    while (sqlite3_step(info.Get()) == SQLITE_ROW) {
        TargetColumn column;
        column.name = reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 0));
        const unsigned char* type = sqlite3_column_text(info.Get(), 1);
        column.kind = KindOf(type ? reinterpret_cast<const char*>(type) : "");
        columns.push_back(column);
    }
    if (columns.empty()) throw Exception("The schema makes no PRODUCT table");
    return columns;
}

const TargetColumn* FindColumn(const std::vector<TargetColumn>& columns, const std::string& name) {
    for (const TargetColumn& c : columns)
        if (_stricmp(c.name.c_str(), name.c_str()) == 0) return &c;
    return nullptr;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsUtf8(const std::string& text) {
    return text.empty() || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                                 nullptr, 0) > 0;
}

// Binds one CSV field to parameter `at` as the column's kind asks.
void Bind(sqlite3_stmt* insert, int at, const CsvField& field, const TargetColumn& column, int line) {
    auto fail = [&](const std::string& why) {
        throw Exception("Line " + std::to_string(line) + ", column " + column.name + ": " + why);
    };
    if (field.text.empty() && !field.quoted) {
        sqlite3_bind_null(insert, at);
        return;
    }
    if (column.kind == ColumnKind::Text) {
        if (!IsUtf8(field.text)) fail("the text is not UTF-8 (save the file as CSV UTF-8)");
        sqlite3_bind_text(insert, at, field.text.data(), static_cast<int>(field.text.size()), SQLITE_TRANSIENT);
        return;
    }
    std::string number = Trimmed(field.text);
    if (number.empty()) fail("\"" + field.text + "\" is not a number");
    char* end = nullptr;
    errno = 0;
    if (column.kind == ColumnKind::Integer) {
        long long value = std::strtoll(number.c_str(), &end, 10);
        if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            fail("\"" + field.text + "\" is not a whole number of 32 bits");
        sqlite3_bind_int64(insert, at, value);
    } else {
        double value = std::strtod(number.c_str(), &end);
        if (*end != '\0' || errno == ERANGE) fail("\"" + field.text + "\" is not a number (a point before decimals)");
        sqlite3_bind_double(insert, at, value);
    }
}

class InputFile {
public:
    explicit InputFile(const std::wstring& path) : file_(_wfopen(path.c_str(), L"rb")) {
        if (!file_) throw Exception("Cannot read " + Utf8FromWide(path) + ": " + std::strerror(errno));
    }
    ~InputFile() { std::fclose(file_); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    size_t Read(char* into, size_t size) { return std::fread(into, 1, size, file_); }

private:
    FILE* file_;
};

int64_t LoadInto(const Database& db, const std::string& schema, const std::wstring& csvPath) {
    db.Exec(schema);
    std::vector<TargetColumn> table = TableColumns(db.Get());
    InputFile input(csvPath);
    CsvReader reader([&](char* into, size_t size) { return input.Read(into, size); });
    std::vector<CsvField> fields;
    if (!reader.Next(fields)) throw Exception("The file is empty: its first line must name the columns");
    std::vector<const TargetColumn*> columns;
    std::string names, places;
    for (const CsvField& header : fields) {
        std::string name = Trimmed(header.text);
        const TargetColumn* column = FindColumn(table, name);
        if (!column) throw Exception("Line 1: PRODUCT has no column \"" + name + "\"");
        for (const TargetColumn* earlier : columns)
            if (earlier == column) throw Exception("Line 1: the column " + column->name + " is named twice");
        columns.push_back(column);
        names += (names.empty() ? "" : ",") + column->name;
        places += places.empty() ? "?" : ",?";
    }
    if (!FindColumn(table, "PROD_ID") || std::none_of(columns.begin(), columns.end(), [&](const TargetColumn* c) {
            return _stricmp(c->name.c_str(), "PROD_ID") == 0;
        }))
        throw Exception("Line 1: the columns must include PROD_ID, the product's ID");
    db.Exec("BEGIN");
    Statement insert(db.Get(), "INSERT INTO PRODUCT (" + names + ") VALUES (" + places + ")");
    int64_t loaded = 0;
    while (reader.Next(fields)) {
        if (fields.size() == 1 && fields[0].text.empty() && !fields[0].quoted) continue;  // a blank line
        if (fields.size() != columns.size())
            throw Exception("Line " + std::to_string(reader.Line()) + ": " + std::to_string(fields.size()) +
                            " fields, the first line names " + std::to_string(columns.size()));
        for (size_t i = 0; i < fields.size(); ++i) Bind(insert.Get(), static_cast<int>(i) + 1, fields[i], *columns[i], reader.Line());
        if (sqlite3_step(insert.Get()) != SQLITE_DONE)
            throw Exception("Line " + std::to_string(reader.Line()) + ": " + sqlite3_errmsg(db.Get()));
        sqlite3_reset(insert.Get());
        ++loaded;
    }
    db.Exec("COMMIT");
    db.Exec("ANALYZE");
    return loaded;
}

}  // namespace

int64_t ProductLoader::Load(const std::wstring& csvPath, const std::wstring& databasePath) const {
    if (::GetFileAttributesW(databasePath.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw Exception(Utf8FromWide(databasePath) +
                        " exists already: name a new file (point Database= at it, or put it in place of the old one "
                        "while no till is open)");
    int64_t loaded = 0;
    try {
        Database db(databasePath);
        loaded = LoadInto(db, schema_, csvPath);
    } catch (...) {
        ::DeleteFileW(databasePath.c_str());
        ::DeleteFileW((databasePath + L"-journal").c_str());
        throw;
    }
    return loaded;
}
