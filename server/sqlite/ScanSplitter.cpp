#include "server/sqlite/ScanSplitter.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <set>

#include "platform/WorkerPool.h"
#include "server/request/RequestLimit.h"
#include "server/sqlite/SqliteConnection.h"
#include "server/sqlite/SqliteStatement.h"
#include "server/sql/SqlText.h"

namespace {

// As the caller's connection: mapped reads (under Wine every page read through the file layer is
// a wineserver round trip) and temporary things in memory. Neither reads the schema, so opening
// takes no lock of the file (it may happen while the caller's connection takes its own: under
// Windows two connections that lock at once refuse each other). A part reads its range once, so
// the page cache keeps its default size.
constexpr const char* kReaderPragmas =
    "PRAGMA mmap_size=1073741824;"
    "PRAGMA temp_store=MEMORY;";

// A lock another process holds for a moment (its own reader taking its lock) is waited for this
// long; a writer's longer hold makes the text read whole.
constexpr int kLockWaitMs = 20;

// 360 KB of small allocations a connection keeps for itself (SQLite's default: 120 KB). The
// prepares of eight parts of a 59-column text take as long with it as with 1.2 MB (0.5 ms), and
// the connection opens 1 ms sooner: SQLite writes to every slot as it sets them up, and under
// Wine every page touched for the first time costs a fault of a few microseconds.
constexpr int kLookasideSlot = 1200;
constexpr int kLookasideSlots = 300;

// A table of the main database, named so that a temporary view of the same name cannot stand
// for it.
std::string MainTable(const std::string& name) { return "main." + QuotedIdentifier(name); }

// The opcodes a one-pass read of a table's rows may hold: the loop, reading columns, computing
// with them and giving the row. Anything that sorts, groups, keeps a temporary table, limits or
// opens a second cursor is not among them.
const std::set<std::string, std::less<>>& PlainOpcodes() {
    static const std::set<std::string, std::less<>> opcodes = {
        "Init", "Transaction", "Goto", "Halt", "OpenRead", "Rewind", "SeekGE", "SeekGT", "Next", "Column",
        "Rowid", "ResultRow", "String8", "String", "Integer", "Int64", "Real", "Null", "Blob", "Eq", "Ne", "Lt",
        "Le", "Gt", "Ge", "IsNull", "NotNull", "If", "IfNot", "IsTrue", "Function", "PureFunc", "Copy", "SCopy",
        "Move", "Affinity", "RealAffinity", "MustBeInt", "Cast", "And", "Or", "Not", "BitAnd", "BitOr", "BitNot",
        "ShiftLeft", "ShiftRight", "Add", "Subtract", "Multiply", "Divide", "Remainder", "Concat", "ZeroOrNull",
        "ColumnsUsed", "CursorHint"};
    return opcodes;
}

// Functions whose value depends on their arguments alone: a part computes what the whole would.
const std::set<std::string, std::less<>>& PlainFunctions() {
    static const std::set<std::string, std::less<>> functions = {
        "like", "glob", "substr", "substring", "upper", "lower", "length", "octet_length", "trim", "ltrim",
        "rtrim", "instr", "replace", "abs", "round", "typeof", "coalesce", "ifnull", "nullif", "hex", "unicode",
        "char", "printf", "format", "quote", "min", "max", "iif", "likelihood", "likely", "unlikely", "sign"};
    return functions;
}

// What the program of a prepared text does, read from its EXPLAIN.
struct Program {
    bool plain = true;  // only the opcodes and functions above, one cursor, one result row
    int root = 0;       // the table its cursor reads
    bool rewinds = false, seeks = false;
};

Program ProgramOf(sqlite3* db, std::string_view sql) {
    Program program;
    SqliteStatement explain = SqliteStatement::Prepare(db, "EXPLAIN " + std::string(sql));
    if (!explain) return Program{false};
    int cursors = 0, results = 0;
    while (program.plain && sqlite3_step(explain.get()) == SQLITE_ROW) {
        const char* opcode = reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 1));
        const char* p4 = reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 5));
        std::string_view name = opcode ? opcode : "";
        std::string_view argument = p4 ? p4 : "";
        if (!PlainOpcodes().count(name)) {
            program.plain = false;
        } else if (name == "OpenRead") {
            // A table of the main database: its p4 is its column count (an index's is its key).
            ++cursors;
            program.root = sqlite3_column_int(explain.get(), 3);
            program.plain = sqlite3_column_int(explain.get(), 4) == 0 && !argument.empty() &&
                            argument.find_first_not_of("0123456789") == std::string_view::npos;
        } else if (name == "Transaction") {
            program.plain = sqlite3_column_int(explain.get(), 2) == 0;
        } else if (name == "Function" || name == "PureFunc") {
            program.plain = PlainFunctions().count(argument.substr(0, argument.find('('))) > 0;
        } else if (name == "ResultRow") {
            ++results;
        }
        program.rewinds |= name == "Rewind";
        program.seeks |= name == "SeekGE" || name == "SeekGT";
    }
    program.plain = program.plain && cursors == 1 && results == 1;
    return program;
}

std::optional<std::string> TableAt(sqlite3* db, int root) {
    SqliteStatement find =
        SqliteStatement::Prepare(db, "SELECT name FROM main.sqlite_schema WHERE type='table' AND rootpage=?");
    if (!find) return std::nullopt;
    sqlite3_bind_int(find.get(), 1, root);
    if (sqlite3_step(find.get()) != SQLITE_ROW) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0)));
}

// The authorizer of a part's text: it may read the table only through the view of its range
// (a text naming main.T would read every row in every part). SQLite asks for each column of the
// view the text reads (database "temp") and for each column of the table the view reads (its
// innermost view given).
struct ThroughView {
    const std::string* table;
    bool otherwise = false;
};

int OnlyThroughView(void* context, int action, const char* a, const char*, const char* database, const char* view) {
    auto* check = static_cast<ThroughView*>(context);
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_FUNCTION: return SQLITE_OK;
        case SQLITE_READ: {
            // The view's columns, and the table's columns inside the view.
            const char* table = check->table->c_str();
            if (!a || !database || sqlite3_stricmp(a, table) != 0) break;
            if (sqlite3_stricmp(database, "temp") == 0) return SQLITE_OK;
            if (sqlite3_stricmp(database, "main") == 0 && view && sqlite3_stricmp(view, table) == 0) return SQLITE_OK;
            break;
        }
    }
    check->otherwise = true;
    return SQLITE_DENY;
}

}  // namespace

// One part's connection, kept for the next texts, with the view of its range.
class ScanSplitter::Reader {
public:
    // Its statements stop when the request's limit says so (they keep their own short wait for
    // locks: a part that cannot lock makes the text read whole).
    bool Open(const std::string& path, const char* vfs, RequestLimit* limit) {
        if (db_) return true;
        // The wait first, for the lock each reader takes later in turn (BeginRead).
        // Room of its own for what a statement allocates while it is prepared: several
        // connections preparing at once through the process heap wait for its lock in turn
        // (measured, eight parts of a 59-column text: 7 ms for the prepares, 0.4 with it).
        if (db_.Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK ||
            sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_LOOKASIDE, nullptr, kLookasideSlot, kLookasideSlots) !=
                SQLITE_OK ||
            sqlite3_busy_timeout(db_.get(), kLockWaitMs) != SQLITE_OK ||
            sqlite3_exec(db_.get(), kReaderPragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
            db_.Close();
        if (db_) RequestLimit::Watch(db_.get(), limit, false);
        return static_cast<bool>(db_);
    }

    // The table's name stands for its rows from `first` to `last` on this connection.
    bool SeeRange(const std::string& table, int64_t first, int64_t last) {
        if (table == viewTable_ && first == first_ && last == last_) return true;
        const std::string name = QuotedIdentifier(table);
        const std::string sql = "DROP VIEW IF EXISTS temp." + name + ";CREATE TEMP VIEW " + name +
                                " AS SELECT * FROM " + MainTable(table) + " WHERE rowid BETWEEN " + std::to_string(first) +
                                " AND " + std::to_string(last);
        viewTable_.clear();
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        viewTable_ = table;
        first_ = first;
        last_ = last;
        return true;
    }

    // Begins a read of the file: the caller's connection holds its lock, so it is the state the
    // caller reads. One reader after another: under Windows a connection taking its lock holds
    // another byte of the file for a moment, and readers that try at once refuse each other.
    bool BeginRead() {
        if (sqlite3_exec(db_.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        inTransaction_ = true;  // ended by EndRead also when the lock is refused
        return sqlite3_exec(db_.get(), "PRAGMA main.schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Prepares the part's text; false when it does not read the table through its range alone.
    bool Prepare(std::string_view sql, const std::string& table, int expectedColumns) {
        ThroughView check{&table};
        sqlite3_set_authorizer(db_.get(), OnlyThroughView, &check);
        statement_ = SqliteStatement::Prepare(db_.get(), sql);
        sqlite3_set_authorizer(db_.get(), nullptr, nullptr);
        if (!statement_ || check.otherwise || sqlite3_column_count(statement_.get()) != expectedColumns) return false;
        const Program program = ProgramOf(db_.get(), sql);
        return program.plain && program.seeks && !program.rewinds;
    }

    // Prepares a text of our own with its key values bound in order (text, as the field holds them).
    bool PrepareBound(const std::string& sql, const std::vector<std::string>& keys) {
        statement_ = SqliteStatement::Prepare(db_.get(), sql);
        if (!statement_) return false;
        for (size_t i = 0; i < keys.size(); ++i)
            if (sqlite3_bind_text(statement_.get(), static_cast<int>(i + 1), keys[i].data(), static_cast<int>(keys[i].size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
                return false;
        return true;
    }

    sqlite3_stmt* PreparedStatement() const { return statement_.get(); }

    void EndRead() {
        statement_.reset();
        if (inTransaction_ && !sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
    }

private:
    SqliteConnection db_;  // before its statement, which ends first
    std::string viewTable_;
    int64_t first_ = 0, last_ = 0;
    SqliteStatement statement_;
    bool inTransaction_ = false;
};

ScanSplitter::ScanSplitter(std::string path, const char* vfs, size_t rowsPerPart, RequestLimit* limit)
    : path_(std::move(path)), vfs_(vfs), rowsPerPart_(std::max<size_t>(rowsPerPart, 1)), limit_(limit) {
    for (size_t part = 0; part < kMostParts; ++part) readers_.push_back(std::make_unique<Reader>());
}

ScanSplitter::~ScanSplitter() { opening_.Wait(); }

void ScanSplitter::OpenInBackground(size_t parts) {
    parts = std::min(parts, kMostParts);
    try {
        opening_ = WorkerPool::Start([this, parts] {
            WorkerPool::Run(parts, [this](size_t part) { readers_[part]->Open(path_, vfs_, limit_); });
        });
    } catch (const std::bad_alloc&) {
        // They open when a text needs them.
    }
}

std::optional<std::string> ScanSplitter::ScannedTable(sqlite3* db, std::string_view sql) {
    const Program program = ProgramOf(db, sql);
    if (!program.plain || !program.rewinds || program.seeks) return std::nullopt;
    return TableAt(db, program.root);
}

size_t ScanSplitter::Read(sqlite3* db, std::string_view sql, const std::string& table, int columns, size_t limit,
                          const ReadPart& read) {
    // Two seeks, not a count: the rowids of a table filled in order are about as many as its rows.
    // Each in a subquery of its own: min() and max() in one query are no seek at all, SQLite
    // reads every row of the table's narrowest index for them (130 ms at a million products).
    const std::string t = MainTable(table);
    SqliteStatement range =
        SqliteStatement::Prepare(db, "SELECT (SELECT min(rowid) FROM " + t + "), (SELECT max(rowid) FROM " + t + ")");
    if (!range || sqlite3_step(range.get()) != SQLITE_ROW || sqlite3_column_type(range.get(), 0) == SQLITE_NULL) return 0;
    const int64_t low = sqlite3_column_int64(range.get(), 0), high = sqlite3_column_int64(range.get(), 1);
    const double span = static_cast<double>(high) - static_cast<double>(low) + 1;
    const size_t parts = std::min(WorkerPool::PartsFor(kMostParts), static_cast<size_t>(span / static_cast<double>(rowsPerPart_)));
    if (parts < 2 || static_cast<double>(limit) < span) return 0;
    // Equal ranges of rowids: the rows of a table filled in order lie evenly over them.
    const double width = span / static_cast<double>(parts);
    auto firstOf = [&](size_t part) { return part == 0 ? low : low + static_cast<int64_t>(width * static_cast<double>(part)); };

    return ReadParts(
        parts,
        [&](size_t part) {
            const int64_t last = part + 1 == parts ? high : firstOf(part + 1) - 1;
            return readers_[part]->SeeRange(table, firstOf(part), last);
        },
        [&](size_t, Reader& reader) { return reader.Prepare(sql, table, columns); }, read);
}

size_t ScanSplitter::ReadKeyRanges(sqlite3* db, const KeyRange& range, int columns, size_t limit,
                                   size_t rowsPerKeyPart, const ReadPart& read) {
    std::optional<KeyRangeCuts> cuts = CutKeyRange(db, range, limit, rowsPerKeyPart, 2);
    return cuts ? ReadKeyRangeCuts(*cuts, columns, read) : 0;
}

std::optional<ScanSplitter::KeyRangeCuts> ScanSplitter::CutKeyRange(sqlite3* db, const KeyRange& range, size_t limit,
                                                                   size_t rowsPerKeyPart, size_t fewestParts) {
    // The keys of the range, in the field's order, from its index.
    SqliteStatement keys = SqliteStatement::Prepare(db, "SELECT " + range.field + " FROM " + MainTable(range.table) +
                                                            " WHERE " + range.condition + " ORDER BY " + range.field);
    if (!keys) return std::nullopt;
    std::vector<std::string> all;
    int rc;
    while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW && all.size() <= limit) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(keys.get(), 0));
        all.emplace_back(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(keys.get(), 0)));
    }
    fewestParts = std::max<size_t>(fewestParts, 1);
    const size_t most = std::max(std::min(WorkerPool::PartsFor(kMostParts), all.size() / std::max<size_t>(rowsPerKeyPart, 1)),
                                 size_t{1});
    if (rc != SQLITE_DONE || all.empty() || most < fewestParts || all.size() > limit) return std::nullopt;
    // Cuts at the key of every most-th row; a key that is already a cut is not cut at again.
    KeyRangeCuts cuts{range, {all.front()}, all.size()};
    for (size_t part = 1; part < most; ++part)
        if (all[all.size() * part / most] != cuts.keys.back()) cuts.keys.push_back(all[all.size() * part / most]);
    if (cuts.keys.size() < fewestParts) return std::nullopt;
    cuts.keys.push_back(all.back());
    return cuts;
}

size_t ScanSplitter::ReadKeyRangeCuts(const KeyRangeCuts& cuts, int columns, const ReadPart& read) {
    const size_t parts = cuts.Parts();
    const std::string& f = cuts.range.field;
    const std::string select = "SELECT * FROM " + MainTable(cuts.range.table) + " WHERE " + f + " >= ?1 AND " + f;
    const std::string order = " AND (" + cuts.range.filter + ") ORDER BY " + f;
    std::vector<BoundText> texts;
    for (size_t part = 0; part < parts; ++part)
        texts.push_back({select + (part + 1 == parts ? " <= ?2" : " < ?2") + order, {cuts.keys[part], cuts.keys[part + 1]}});
    return ReadTexts(texts, columns, read);
}

std::optional<ScanSplitter::GroupCuts> ScanSplitter::CutGroups(sqlite3* db, const std::string& table,
                                                              const std::string& groupKey, size_t rowsPerPart,
                                                              size_t mostParts) {
    const std::string t = MainTable(table);
    // Two seeks, as in Read.
    SqliteStatement range =
        SqliteStatement::Prepare(db, "SELECT (SELECT min(rowid) FROM " + t + "), (SELECT max(rowid) FROM " + t + ")");
    if (!range || sqlite3_step(range.get()) != SQLITE_ROW || sqlite3_column_type(range.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    const int64_t low = sqlite3_column_int64(range.get(), 0), high = sqlite3_column_int64(range.get(), 1);
    const double span = static_cast<double>(high) - static_cast<double>(low) + 1;
    const size_t parts = std::min(std::min(mostParts, kMostGroupParts),
                                  static_cast<size_t>(span / static_cast<double>(std::max<size_t>(rowsPerPart, 1))));
    if (parts < 2) return std::nullopt;
    // A few dozen samples a part: one seek each, a fraction of a millisecond in all.
    constexpr size_t kSamplesPerPart = 16;
    SqliteStatement sample = SqliteStatement::Prepare(
        db, "SELECT typeof(" + groupKey + "), " + groupKey + " FROM " + t + " WHERE rowid >= ?1 LIMIT 1");
    if (!sample) return std::nullopt;
    std::vector<std::string> keys;
    const size_t samples = parts * kSamplesPerPart;
    for (size_t i = 0; i < samples; ++i) {
        sqlite3_reset(sample.get());
        sqlite3_bind_int64(sample.get(), 1, low + static_cast<int64_t>(span * static_cast<double>(i) / static_cast<double>(samples)));
        const int rc = sqlite3_step(sample.get());
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) return std::nullopt;
        const unsigned char* type = sqlite3_column_text(sample.get(), 0);
        if (!type || std::strcmp(reinterpret_cast<const char*>(type), "text") != 0) continue;  // the null and blob groups
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(sample.get(), 1));
        keys.emplace_back(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(sample.get(), 1)));
    }
    if (keys.empty()) return std::nullopt;
    std::sort(keys.begin(), keys.end());  // byte order: the index's binary order
    GroupCuts cuts;
    cuts.rowidSpan = high - low + 1;
    // A group met by many samples is not cut at twice; the least key is no cut (nothing, or a
    // few rows, lie below it).
    for (size_t part = 1; part < parts; ++part) {
        const std::string& key = keys[keys.size() * part / parts];
        if (key > (cuts.keys.empty() ? keys.front() : cuts.keys.back())) cuts.keys.push_back(key);
    }
    if (cuts.keys.empty()) return std::nullopt;
    return cuts;
}

size_t ScanSplitter::ReadTexts(const std::vector<BoundText>& texts, int columns, const ReadPart& read) {
    if (texts.empty() || texts.size() > kMostParts) return 0;
    return ReadParts(
        texts.size(), [](size_t) { return true; },
        [&](size_t part, Reader& reader) {
            return reader.PrepareBound(texts[part].sql, texts[part].keys) &&
                   sqlite3_column_count(reader.PreparedStatement()) == columns;
        },
        read);
}

size_t ScanSplitter::ReadParts(size_t parts, const std::function<bool(size_t)>& beforeLock,
                               const std::function<bool(size_t, Reader&)>& prepare, const ReadPart& read) {
    opening_.Wait();  // the connections opened in the background, before any is touched here
    std::vector<Reader*> readers;
    for (size_t part = 0; part < parts; ++part) readers.push_back(readers_[part].get());
    struct EndReads {
        std::vector<Reader*>& readers;
        ~EndReads() {
            for (Reader* r : readers) r->EndRead();
        }
    } endReads{readers};
    // Connections opened at once (the first text of a connection); the views and locks one after
    // another; the texts prepared at once, and read once every part is ready.
    std::atomic<bool> ready{true};
    WorkerPool::Run(parts, [&](size_t part) {
        if (!readers[part]->Open(path_, vfs_, limit_)) ready = false;
    });
    for (size_t part = 0; part < parts && ready; ++part)
        if (!beforeLock(part) || !readers[part]->BeginRead()) ready = false;
    if (!ready) return 0;
    WorkerPool::Run(parts, [&](size_t part) {
        if (!prepare(part, *readers[part])) ready = false;
    });
    if (!ready) return 0;
    WorkerPool::Run(parts, [&](size_t part) { read(part, readers[part]->PreparedStatement()); });
    return parts;
}
