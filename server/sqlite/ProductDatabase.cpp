#include "server/sqlite/ProductDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "platform/Exception.h"
#include "platform/WorkerPool.h"
#include "server/packet/ColumnPlan.h"
#include "server/packet/PacketWriter.h"
#include "server/sqlite/DialogQueryPlanner.h"
#include "server/sqlite/ReadOnlyAuthorizer.h"
#include "server/sqlite/ScanSplitter.h"
#include "server/sqlite/SharedMapVfs.h"
#include "server/sql/SqlText.h"

namespace {

// Under Wine every page SQLite reads through its file layer costs a wineserver round trip;
// mapped pages cost nothing. 1 GB covers a million-row product table with room to spare; when
// the address space cannot give that much SQLite maps less or falls back to reading.
constexpr const char* kConnectionPragmas =
    "PRAGMA mmap_size=1073741824;"
    "PRAGMA cache_size=-65536;"
    "PRAGMA temp_store=MEMORY;";

std::string Upper(const char* text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The field type for a declared column type, as SQLite keeps it (sqlite3_column_decltype).
void PlanFromDeclaration(const char* declared, ColumnPlan& plan, int32_t& size) {
    size = 0;
    if (!declared || !*declared) {
        plan.fromValues = true;
        plan.decided = false;
        return;
    }
    std::string d = Upper(declared);
    auto width = [&]() -> int32_t {
        size_t open = d.find('(');
        if (open == std::string::npos) return -1;
        long n = std::strtol(d.c_str() + open + 1, nullptr, 10);
        return n > 0 && n <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(n) : -1;
    };
    auto text = [&](FieldType type) {
        plan.type = type;
        int32_t n = width();
        if (n > 0) size = n;
        else plan.widthFromValues = true;
    };
    if (Has(d, "GUID") || Has(d, "UNIQUEIDENTIFIER")) { plan.type = FieldType::Guid; size = 38; }
    else if (Has(d, "CHAR") || Has(d, "TEXT") || Has(d, "CLOB") || Has(d, "STRING")) text(FieldType::String);
    else if (Has(d, "MONEY") || Has(d, "CURRENCY")) plan.type = FieldType::Currency;
    else if (Has(d, "SMALLINT") || Has(d, "TINYINT") || Has(d, "BOOL")) plan.type = FieldType::SmallInt;
    else if (d == "WORD" || Has(d, "UNSIGNED SMALLINT")) plan.type = FieldType::Word;
    else if (Has(d, "AUTOINC")) plan.type = FieldType::AutoInc;
    else if (Has(d, "INT")) plan.type = FieldType::Integer;
    else if (Has(d, "DOUB") || Has(d, "FLOA") || Has(d, "REAL") || Has(d, "NUMERIC") || Has(d, "DECIMAL"))
        plan.type = FieldType::Float;
    else {  // DATE, TIME, BLOB and anything else SQLite stores as it comes
        plan.fromValues = true;
        plan.decided = false;
    }
    plan.SetType(plan.type);
}

// The packet's columns of a prepared text, and how each is read.
void DescribeColumns(sqlite3_stmt* s, std::vector<PacketColumn>& columns, std::vector<ColumnPlan>& plans) {
    const int count = sqlite3_column_count(s);
    columns.assign(static_cast<size_t>(count), PacketColumn{});
    plans.assign(static_cast<size_t>(count), ColumnPlan{});
    for (int i = 0; i < count; ++i) {
        PacketColumn& c = columns[static_cast<size_t>(i)];
        ColumnPlan& plan = plans[static_cast<size_t>(i)];
        const char* name = sqlite3_column_name(s, i);
        c.name = name ? name : "";
        PlanFromDeclaration(sqlite3_column_decltype(s, i), plan, c.size);
        c.type = plan.type;
        // A column taken straight from a table is required when it is NOT NULL or the key.
        const char* table = sqlite3_column_table_name(s, i);
        const char* origin = sqlite3_column_origin_name(s, i);
        const char* database = sqlite3_column_database_name(s, i);
        if (table && origin) {
            int notNull = 0, primaryKey = 0;
            if (sqlite3_table_column_metadata(sqlite3_db_handle(s), database, table, origin, nullptr, nullptr, &notNull,
                                              &primaryKey, nullptr) == SQLITE_OK)
                c.required = notNull || primaryKey;
        }
    }
}

// Statements run in one read transaction instead of one each: under Wine every transaction of
// its own locks and unlocks the file, each a wineserver round trip. Only for plain SELECTs: a
// text that begins or ends a transaction itself must run as the user wrote it.
class ReadTransaction {
public:
    ReadTransaction(sqlite3* db, bool wanted) : db_(db) {
        began_ = wanted && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadTransaction() {
        if (began_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_;
    bool began_ = false;
};

// A value that does not fit its column's type, in the row of its result (from 0).
struct ValueOutOfRange {
    size_t column;
    int64_t value;
    size_t row;
};

// Steps s to its end (or to limit rows) and writes each row. An SQL error throws Exception with
// SQLite's message; a value out of its column's range throws ValueOutOfRange.
size_t ReadRows(sqlite3_stmt* s, std::vector<ColumnPlan>& plans, PacketWriter& writer, size_t limit) {
    const int count = sqlite3_column_count(s);
    size_t rows = 0;
    while (rows < limit) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw Exception(sqlite3_errmsg(sqlite3_db_handle(s)));
        writer.BeginRow();
        for (int i = 0; i < count; ++i) {
            ColumnPlan& plan = plans[static_cast<size_t>(i)];
            // One call for the value, then the value's own accessors (cheaper than sqlite3_column_*).
            sqlite3_value* value = sqlite3_column_value(s, i);
            int storage = sqlite3_value_type(value);
            if (storage == SQLITE_NULL) {
                writer.AddNull();
                continue;
            }
            if (!plan.decided) {
                // The first value of an expression column gives its type.
                plan.decided = true;
                PacketColumn c = writer.Columns()[static_cast<size_t>(i)];
                if (storage == SQLITE_INTEGER) {
                    sqlite3_int64 v = sqlite3_value_int64(value);
                    c.type = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
                                 ? FieldType::Integer
                                 : FieldType::Float;
                } else if (storage == SQLITE_FLOAT) {
                    c.type = FieldType::Float;
                } else {
                    c.type = FieldType::String;
                    plan.widthFromValues = true;
                }
                plan.SetType(c.type);
                writer.SetColumn(static_cast<size_t>(i), c);
            }
            if (plan.kind == ColumnPlan::Text) {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                size_t n = static_cast<size_t>(sqlite3_value_bytes(value));
                plan.SawText(n);
                writer.AddText(std::string_view(text ? text : "", text ? n : 0));
            } else if (plan.kind == ColumnPlan::Real) {
                writer.AddFloat(sqlite3_value_double(value));
            } else {
                sqlite3_int64 v = sqlite3_value_int64(value);
                if (!plan.Fits(v)) throw ValueOutOfRange{static_cast<size_t>(i), v, rows};
                writer.AddInteger(static_cast<int32_t>(v));
            }
        }
        ++rows;
    }
    return rows;
}

// What one part of a result read in parts came to.
struct PartRead {
    std::optional<PacketWriter> writer;
    std::vector<ColumnPlan> plans;
    size_t rows = 0;
    std::optional<ValueOutOfRange> outOfRange;
    std::optional<std::string> error;
};

// A result read in parts on several connections at once (ScanSplitter): readParts runs the
// given reading of a part for each part and returns how many it read (0: none, the text is to
// be read whole). The same rows in the same order, and the same failure: that of the first part
// that fails, with its row counted from the start of the result.
std::optional<QueryResult> JoinParts(const std::function<size_t(const ScanSplitter::ReadPart&)>& readParts,
                                     const std::vector<PacketColumn>& columns, const std::vector<ColumnPlan>& plans,
                                     const PacketMemory& memory, size_t& parts) {
    for (const ColumnPlan& plan : plans)
        if (plan.fromValues) return std::nullopt;  // each part would take the type of its own first value
    std::vector<PartRead> reads(ScanSplitter::kMostParts);
    parts = readParts([&](size_t part, sqlite3_stmt* s) {
        PartRead& read = reads[part];
        read.plans = plans;
        read.writer.emplace(columns);
        try {
            read.rows = ReadRows(s, read.plans, *read.writer, std::numeric_limits<size_t>::max());
        } catch (const ValueOutOfRange& v) {
            read.outOfRange = v;
        } catch (const Exception& e) {
            read.error = e.Message();
        }
    });
    if (parts == 0) return std::nullopt;
    std::vector<ColumnPlan> joined = plans;
    std::vector<PacketWriter> writers;
    size_t rows = 0;
    for (size_t i = 0; i < parts; ++i) {
        PartRead& read = reads[i];
        if (read.outOfRange)
            ColumnPlan::ThrowOutOfRange(columns[read.outOfRange->column], read.outOfRange->value,
                                        rows + read.outOfRange->row);
        if (read.error) throw Exception(*read.error);
        rows += read.rows;
        ColumnPlan::TakeWidths(joined, read.plans);
        writers.push_back(std::move(*read.writer));
    }
    ColumnPlan::SetWidthsFromValues(joined, writers.front());
    QueryResult result;
    result.rows = static_cast<long>(rows);
    PacketWriter::FinishJoinedInto(writers, memory(PacketWriter::JoinedSize(writers)));
    return result;
}

// The plans of a group list's two columns, the key and its count, typed as reading the whole
// list types them by their first values: the key a text (a blob key too, read as text), the count
// an integer. So parts, each of which would type them by its own first values, give the whole
// list's packet. Only for a list of at least one group whose counts are all 32-bit.
std::vector<ColumnPlan> GroupListPlans(std::vector<PacketColumn>& columns) {
    columns[0].type = FieldType::String;
    columns[1].type = FieldType::Integer;
    std::vector<ColumnPlan> plans(2);
    plans[0].SetType(columns[0].type);
    plans[0].widthFromValues = true;
    plans[1].SetType(columns[1].type);
    return plans;
}

}  // namespace

ProductDatabase::ProductDatabase(const std::string& utf8Path, size_t rowsPerPart, size_t rowsPerKeyPart,
                                 size_t rowsPerPartAhead, const RequestLimits& limits, size_t rowsPerGroupPart)
    : path_(utf8Path),
      splitter_(std::make_unique<ScanSplitter>(utf8Path, SharedMapVfs::Name(), rowsPerPart, &limit_)),
      rowsPerKeyPart_(rowsPerKeyPart),
      rowsPerPartAhead_(std::max<size_t>(rowsPerPartAhead, 1)),
      rowsPerGroupPart_(std::max<size_t>(rowsPerGroupPart, 1)) {
    auto fail = [&](const std::string& reason) {
        return Exception("Cannot open the database " + path_ + ": " + reason);
    };
    // Every connection to the file (this one and those of the parts of a result read in parts)
    // reads its pages from one mapping of the file: a mapping each would not fit a 32-bit process.
    int rc = db_.Open(path_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, SharedMapVfs::Name());
    if (rc != SQLITE_OK) throw fail(db_.ErrorMessage());
    // Another program writing the catalogue is waited for, here as in every request.
    limit_.SetLimits(limits);
    limit_.Begin();
    RequestLimit::Watch(db_.get(), &limit_, true);
    char* error = nullptr;
    // Reading the schema proves the file is a database.
    rc = sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, &error);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_.get(), kConnectionPragmas, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string reason = error ? error : db_.ErrorMessage();
        sqlite3_free(error);
        if (limit_.GaveUpOnLock()) throw limit_.LockFailure();
        if (limit_.Stopped() != RequestLimit::Stop::None) throw limit_.Failure();
        throw fail(reason);
    }
    authorizer_ = std::make_unique<ReadOnlyAuthorizer>(db_.get());
    planner_ = DialogQueryPlanner(db_.get());
    version_ = FileVersion(db_.get());
    // The dialog's first group list reads its first group's members on parts' connections: they
    // open meanwhile, while this connection answers the first requests (the probe, the reset).
    if (version_.IsRollbackJournal()) splitter_->OpenInBackground(kPartsOpenedAhead);
}

ProductDatabase::~ProductDatabase() {
    splitter_.reset();  // its connections first
    authorizer_.reset();
}

void ProductDatabase::SetLimits(const RequestLimits& limits) { limit_.SetLimits(limits); }

void ProductDatabase::Cancel() { limit_.Request(RequestLimit::Stop::Cancelled); }

void ProductDatabase::Expire() { limit_.Request(RequestLimit::Stop::TimedOut); }

uint64_t ProductDatabase::ContentVersion() { return version_.Content(); }

std::string ProductDatabase::SharedVersion() { return version_.Shared(); }

size_t ProductDatabase::ReadInParts(std::string_view sql, const RequestPlan& plan, bool planned, int columns,
                                    size_t limit, const std::function<void(size_t, sqlite3_stmt*)>& read) {
    if (planned) {
        // The caller's read transaction (the dialog's texts have one) holds the file's state.
        if (plan.kind != RequestPlan::Kind::Members) return 0;
        std::optional<KeyRange> range = planner_.MemberRangeOf(plan.members);
        if (!range || sqlite3_get_autocommit(db_.get()) || !version_.IsRollbackJournal()) return 0;
        return splitter_->ReadKeyRanges(db_.get(), *range, columns, limit, rowsPerKeyPart_, read);
    }
    std::optional<std::string> table = ScanSplitter::ScannedTable(db_.get(), sql);
    if (!table || !version_.IsRollbackJournal()) return 0;
    // Its lock keeps the file as it is until every part has taken its own.
    ReadTransaction transaction(db_.get(), true);
    return splitter_->Read(db_.get(), sql, *table, columns, limit, read);
}

// The member text of a group list's first group, ready to be read in parts beside the group text.
struct ProductDatabase::ReadAhead {
    RequestPlan plan;
    std::vector<PacketColumn> columns;
    std::vector<ColumnPlan> plans;
    ScanSplitter::KeyRangeCuts cuts;
};

std::optional<ProductDatabase::ReadAhead> ProductDatabase::PrepareFirstMembers(const RequestPlan& plan) {
    // The parts' connections must see what this one sees: its read lock holds the file's state
    // while they take theirs.
    if (plan.kind != RequestPlan::Kind::GroupList || sqlite3_get_autocommit(db_.get())) return std::nullopt;
    std::optional<RequestPlan> members = planner_.FirstMembers(plan.group);
    if (!members || !version_.IsRollbackJournal()) return std::nullopt;
    std::optional<KeyRange> range = planner_.MemberRangeOf(members->members);
    if (!range) return std::nullopt;
    std::optional<ScanSplitter::KeyRangeCuts> cuts =
        ScanSplitter::CutKeyRange(db_.get(), *range, kMostRowsAhead, rowsPerPartAhead_, 1);
    // Fewer than two parts' rows are read on this connection in a few milliseconds, no more
    // than the parts' connections take to open the first time.
    if (!cuts || cuts->rows < 2 * rowsPerPartAhead_) return std::nullopt;
    // The columns as the member text's own request would describe them.
    std::optional<std::string> planned = planner_.Plan(*members);
    if (!planned) return std::nullopt;
    SqliteStatement stmt = SqliteStatement::Prepare(db_.get(), *planned);
    if (!stmt) return std::nullopt;
    ReadAhead ahead{std::move(*members), {}, {}, std::move(*cuts)};
    DescribeColumns(stmt.get(), ahead.columns, ahead.plans);
    return ahead;
}

std::optional<FollowingResult> ProductDatabase::ReadFirstMembers(const ReadAhead& ahead) {
    // Reading ahead is optional: whatever goes wrong here is met again by the request itself.
    try {
        FollowingResult following;
        following.text = ahead.plan.text;
        following.count = ahead.plan.count;
        size_t parts = 0;
        std::optional<QueryResult> result = JoinParts(
            [&](const ScanSplitter::ReadPart& read) {
                return splitter_->ReadKeyRangeCuts(ahead.cuts, static_cast<int>(ahead.columns.size()), read);
            },
            ahead.columns, ahead.plans,
            [&](size_t size) {
                following.packet.resize(size);
                return following.packet.data();
            },
            parts);
        if (!result) return std::nullopt;
        following.rows = result->rows;
        return following;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<FollowingResult> ProductDatabase::ReadWithFirstMembers(const std::optional<ReadAhead>& ahead,
                                                                     const std::function<void()>& readText) {
    if (!ahead) {
        readText();
        return std::nullopt;
    }
    std::optional<FollowingResult> following;
    WorkerPool::Run(2, [&](size_t part) {
        if (part == 0) readText();
        else following = ReadFirstMembers(*ahead);
    });
    return following;
}

std::optional<std::vector<ScanSplitter::BoundText>> ProductDatabase::PrepareGroupParts(const RequestPlan& plan,
                                                                                      size_t limit, size_t mostParts) {
    // As for the members: this connection's read lock holds the file's state for the parts.
    if (plan.kind != RequestPlan::Kind::GroupList || sqlite3_get_autocommit(db_.get()) || !version_.IsRollbackJournal())
        return std::nullopt;
    std::optional<DialogQueryPlanner::GroupScan> scan = planner_.GroupScanOf(plan.group);
    if (!scan) return std::nullopt;
    std::optional<ScanSplitter::GroupCuts> cuts =
        ScanSplitter::CutGroups(db_.get(), scan->table, DialogQueryPlanner::GroupKey(*scan), rowsPerGroupPart_, mostParts);
    // Every group's count must fit the plans of ReadGroupParts; a Count below the groups there
    // may be stops early, read whole.
    if (!cuts || cuts->rowidSpan > std::numeric_limits<int32_t>::max() ||
        static_cast<double>(limit) < static_cast<double>(cuts->rowidSpan))
        return std::nullopt;
    std::vector<ScanSplitter::BoundText> texts;
    const size_t parts = cuts->Parts();
    for (size_t part = 0; part < parts; ++part) {
        ScanSplitter::BoundText text{DialogQueryPlanner::GroupPartText(*scan, part == 0, part + 1 == parts), {}};
        text.keys.push_back(part == 0 ? std::string() : cuts->keys[part - 1]);
        if (part + 1 < parts) text.keys.push_back(cuts->keys[part]);
        texts.push_back(std::move(text));
    }
    return texts;
}

std::optional<QueryResult> ProductDatabase::ReadGroupParts(const std::vector<ScanSplitter::BoundText>& parts,
                                                           const std::vector<PacketColumn>& columns,
                                                           const PacketMemory& memory) {
    if (columns.size() != 2) return std::nullopt;
    std::vector<PacketColumn> typed = columns;
    const std::vector<ColumnPlan> plans = GroupListPlans(typed);
    size_t read = 0;
    std::optional<QueryResult> result = JoinParts(
        [&](const ScanSplitter::ReadPart& readPart) {
            return splitter_->ReadTexts(parts, static_cast<int>(typed.size()), readPart);
        },
        typed, plans, memory, read);
    if (result) partsOfLastRun_ = read;
    return result;  // at least the groups of the cuts' keys
}

QueryResult ProductDatabase::Run(std::string_view sql, long maxRows) {
    QueryResult result;
    QueryResult written = Run(RequestPlan::Of(std::string(sql), maxRows, Keywords()), [&](size_t size) {
        result.packet.resize(size);
        return result.packet.data();
    });
    result.rows = written.rows;
    result.following = std::move(written.following);
    return result;
}

QueryResult ProductDatabase::Run(const RequestPlan& plan, const PacketMemory& memory) {
    version_.Forget();
    limit_.Begin();
    try {
        return RunWithinLimits(plan, memory);
    } catch (const Exception&) {
        // A part's or the read-ahead's connection may have met the stop first: the request
        // fails with the reason it was stopped for, whichever connection saw it.
        if (limit_.Stopped() != RequestLimit::Stop::None) throw limit_.Failure();
        if (limit_.GaveUpOnLock()) throw limit_.LockFailure();
        throw;
    }
}

QueryResult ProductDatabase::RunWithinLimits(const RequestPlan& plan, const PacketMemory& memory) {
    const std::string statement = plan.Statement();
    std::string_view sql = statement;
    if (sql.empty()) throw Exception("The command text is empty");
    if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw Exception("The command text is too long");
    // The planner's look-ups and the dialog's query share one read transaction.
    ReadTransaction transaction(db_.get(), plan.IsDialogText());
    const char* tail = nullptr;
    // The dialog's prefix texts are answered from an index where one serves: the same rows.
    // Both the planned text and the client's own are judged before anything of them runs.
    std::optional<std::string> planned = planner_.Plan(plan);
    SqliteStatement stmt;
    if (planned) {
        try {
            stmt = authorizer_->Prepare(*planned, &tail);
            sql = *planned;
        } catch (const Exception&) {
            planned.reset();
        }
    }
    if (!stmt) stmt = authorizer_->Prepare(sql, &tail);
    if (!stmt) throw Exception("The command text holds no SQL statement");
    if (tail && !IsBlankSql(std::string_view(tail, static_cast<size_t>(sql.data() + sql.size() - tail))))
        throw Exception("The command text holds more than one SQL statement");
    const int count = sqlite3_column_count(stmt.get());

    std::vector<PacketColumn> columns;
    std::vector<ColumnPlan> plans;
    DescribeColumns(stmt.get(), columns, plans);

    partsOfLastRun_ = 1;
    const size_t limit = plan.count < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(plan.count);
    // The parts read what this connection reads: the file alone, in its one committed state.
    std::optional<QueryResult> inParts = JoinParts(
        [&](const ScanSplitter::ReadPart& read) { return ReadInParts(sql, plan, planned.has_value(), count, limit, read); },
        columns, plans, memory, partsOfLastRun_);
    if (inParts) {
        version_.Read();
        return *inParts;
    }
    partsOfLastRun_ = 1;
    PacketWriter writer(columns);
    size_t rows = 0;
    QueryResult result;
    // A group list is counted in parts when no members of its first group are read beside it
    // (they have the processors then; see kRowsPerGroupPart).
    const std::optional<ReadAhead> ahead = PrepareFirstMembers(plan);
    std::optional<std::vector<ScanSplitter::BoundText>> groupParts;
    if (planned && !ahead)
        groupParts = PrepareGroupParts(plan, limit, WorkerPool::PartsFor(ScanSplitter::kMostGroupParts));
    std::optional<QueryResult> groupsInParts;
    result.following = ReadWithFirstMembers(ahead, [&] {
        if (groupParts) groupsInParts = ReadGroupParts(*groupParts, columns, memory);
        if (groupsInParts) return;
        try {
            rows = ReadRows(stmt.get(), plans, writer, limit);
        } catch (const ValueOutOfRange& v) {
            ColumnPlan::ThrowOutOfRange(writer.Columns()[v.column], v.value, v.row);
        }
    });
    if (groupsInParts) {
        groupsInParts->following = std::move(result.following);
        version_.Read();
        return *groupsInParts;
    }
    ColumnPlan::SetWidthsFromValues(plans, writer);
    result.rows = static_cast<long>(rows);
    writer.FinishInto(memory(writer.EncodedSize()));
    version_.Read();
    return result;
}
