#pragma once
// Reads a large scan of one table in parts at once. A text such as the condition page's
// `SELECT * FROM PRODUCT WHERE HI_ITEMID = '02'` that no index serves reads the whole table in
// rowid order on one processor, more than half a second at a million products. Here it is read in
// rowid ranges, each on a connection of its own on its own thread, and the parts, taken in range
// order, are exactly the rows of the whole text, in its order.
//
// Only for a text whose program (EXPLAIN) is one pass over one rowid table of the main database
// in rowid order: one cursor, no index, no sorter, no temporary table, no aggregate, no LIMIT,
// no subquery, only functions whose value depends on their arguments alone. Each part's
// connection reads the same text with the table's name standing for a temporary view of its
// range (`CREATE TEMP VIEW T AS SELECT * FROM main.T WHERE rowid BETWEEN a AND b`); a text that
// reaches the table otherwise (`main.T`) is read whole. Every part reads the same state of the
// file: the caller's connection holds its read lock while the parts take theirs, so no commit
// can come between (rollback-journal files only; the caller checks).
//
// Platform-free but for the worker threads: builds natively too, for tests against the system's
// SQLite.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WorkerPool.h"
#include "server/sqlite/KeyRange.h"

class RequestLimit;
struct sqlite3;
struct sqlite3_stmt;

class ScanSplitter {
public:
    static constexpr size_t kMostParts = 8;
    static constexpr size_t kMostGroupParts = 4;  // a text of groups, see CutGroups

    // path: the database file the parts' connections open (read-only, with vfs: nullptr for the
    // default); a table is split when it has rowsPerPart rows or more per part. The parts'
    // statements stop when limit (if any) says so.
    ScanSplitter(std::string path, const char* vfs, size_t rowsPerPart, RequestLimit* limit = nullptr);
    ~ScanSplitter();
    ScanSplitter(const ScanSplitter&) = delete;
    ScanSplitter& operator=(const ScanSplitter&) = delete;

    // Opens the connections of the first `parts` parts on the pool's threads while the caller
    // goes on; they take no lock of the file. A text read in parts finds them open (it waits for
    // the opening first).
    void OpenInBackground(size_t parts);

    // The table sql reads in one pass in rowid order, as above, or nothing. `db` is the caller's
    // connection, sql a text it prepared without error.
    static std::optional<std::string> ScannedTable(sqlite3* db, std::string_view sql);

    // Reads sql (prepared on `db` with `columns` result columns) in parts, when the caller takes
    // every row (`limit` is no fewer than the table's rowids can be): read(part, statement)
    // runs once for each part, on several threads at once, with the part's prepared statement
    // (to be stepped to its end; its connection's errors through sqlite3_db_handle). `db` holds
    // a read transaction over the table.
    // Returns the number of parts read (then every part was), or 0 when sql is not read in
    // parts after all (the table too small, a part's connection could not be opened or locked,
    // the text reached the table otherwise than through its range); then read ran for none of
    // them. What read throws is thrown again once every part has ended (the first part's first).
    using ReadPart = std::function<void(size_t part, sqlite3_stmt* statement)>;
    size_t Read(sqlite3* db, std::string_view sql, const std::string& table, int columns, size_t limit,
                const ReadPart& read);

    // The same for a text that reads the rows of a key range of an indexed field in its order:
    // `SELECT * FROM table WHERE condition ORDER BY field`, where `filter` holds for a row
    // exactly when condition does and condition bounds the field. The range is cut at keys of
    // the rows (read from the index), so rows of one key stay in one part; part i reads
    // `field >= k(i) AND field < k(i+1) AND filter` (the last up to its greatest key, taken in)
    // on the table named in the main database, in the field's order. At least
    // rowsPerKeyPart rows per part.
    size_t ReadKeyRanges(sqlite3* db, const KeyRange& range, int columns, size_t limit, size_t rowsPerKeyPart,
                         const ReadPart& read);

    // The same in two steps, for a range read beside another text of the caller's connection:
    // the cuts, listed from the index on `db` (which holds a read transaction), at least
    // `fewestParts` parts (1 or more), nothing when the range holds no row or more than `limit`;
    // then the reading of the parts, on their connections alone. `db` must hold its read
    // transaction until the reading has taken its locks; the reading may run on another thread
    // while `db` reads something else.
    struct KeyRangeCuts {
        KeyRange range;
        std::vector<std::string> keys;  // part i reads from keys[i] to keys[i + 1]
        size_t rows = 0;
        size_t Parts() const { return keys.size() - 1; }
    };
    static std::optional<KeyRangeCuts> CutKeyRange(sqlite3* db, const KeyRange& range, size_t limit,
                                                   size_t rowsPerKeyPart, size_t fewestParts);
    size_t ReadKeyRangeCuts(const KeyRangeCuts& cuts, int columns, const ReadPart& read);

    // Where a text of groups in key order (the dialog's group list, see DialogQueryPlanner::
    // GroupScan) is cut into parts of about equal rows: `groupKey`, the SQL of a row's group key
    // over `table`, taken at rowids spread evenly over the table (its rows lie about evenly over
    // them); of these keys, in order, every so many is a cut. Up to `mostParts` parts (at most
    // kMostGroupParts; the caller weighs the processors) of at least rowsPerPart rows each;
    // `keys` strictly ascending, each the key of a group the table holds (part i reads from
    // keys[i - 1] to below keys[i]).
    // Nothing when the table is too small, has no rowid, or the samples fall in one group.
    // `db` holds a read transaction.
    struct GroupCuts {
        std::vector<std::string> keys;
        int64_t rowidSpan = 0;  // the table holds no more rows than this
        size_t Parts() const { return keys.size() + 1; }
    };
    static std::optional<GroupCuts> CutGroups(sqlite3* db, const std::string& table, const std::string& groupKey,
                                              size_t rowsPerPart, size_t mostParts);

    // Reads texts[i] on the connection of part i, with its keys bound in order (as text), every
    // part at once, when each is a read of `columns` columns; as Read, the number of parts read,
    // or 0 when not read in parts. The caller's read transaction (see CutKeyRange) holds the
    // file's state until every part has taken its lock.
    struct BoundText {
        std::string sql;
        std::vector<std::string> keys;
    };
    size_t ReadTexts(const std::vector<BoundText>& texts, int columns, const ReadPart& read);

private:
    class Reader;
    // Opens, locks and prepares the parts' connections (beforeLock(part) gives a part's
    // connection what it needs before it locks the file, prepare(part, reader) its statement),
    // then reads them; 0 when one of them could not be made ready.
    size_t ReadParts(size_t parts, const std::function<bool(size_t)>& beforeLock,
                     const std::function<bool(size_t, Reader&)>& prepare, const ReadPart& read);

    std::string path_;
    const char* vfs_;
    size_t rowsPerPart_;
    RequestLimit* limit_;
    std::vector<std::unique_ptr<Reader>> readers_;  // kMostParts, opened at first use, kept with the caller's connection
    WorkerPool::Background opening_;                 // of readers_, none added meanwhile
};
