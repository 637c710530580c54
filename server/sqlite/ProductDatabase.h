#pragma once
// The reference server's query engine: runs one SQL text on the product database (SQLite) and
// encodes the result straight from the rows into one data packet. No Win32 here. Paths, SQL
// and messages are UTF-8 (the COM layer converts from and to UTF-16).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/sqlite/DialogQueryPlanner.h"
#include "server/sqlite/FileVersion.h"
#include "server/request/QueryBackend.h"
#include "server/request/RequestLimit.h"
#include "server/sqlite/ScanSplitter.h"
#include "server/sqlite/SqliteConnection.h"

struct sqlite3;
struct sqlite3_stmt;
struct PacketColumn;
class ReadOnlyAuthorizer;

class ProductDatabase : public QueryBackend {
public:
    // A whole-table scan of this many rows or more per part is read in parts (ScanSplitter), and
    // so is a member text of the dialog's with this many rows per part (each row read through
    // the index is a seek of its own). Fewer are read whole: a part's connection costs its
    // opening and its schema once per server object (about 2 ms under Wine), more than a
    // second processor saves on a group of a few thousand rows in the first dialog.
    static constexpr size_t kRowsPerPart = 5000;
    static constexpr size_t kRowsPerKeyPart = 2500;
    // A first group's members are read beside its group text from two parts' rows up to this
    // many rows (a larger result is not worth keeping for the next request), in parts of this
    // many rows: the group text keeps this connection busy meanwhile, so more parts cost the
    // request nothing but their connections' opening, which happens at once. More than four
    // parts read no faster the first time, when every page read is touched for the first time.
    static constexpr size_t kMostRowsAhead = 50000;
    static constexpr size_t kRowsPerPartAhead = 500;
    // A group list counts every entry of the field's index, one group after another: from this
    // many rows a part it is counted in parts (each group's count in one of them) on the parts'
    // connections, when no members of its first group are read beside it. At 150,000 products
    // one count takes 10-16 ms under Wine, little more than the parts would cost. Beside the
    // members the count stays on this connection: at a million products the members' parts
    // (13,551 rows of '0', on up to eight processors) take as long as the count, and a count in
    // four more parts beside them makes the start-up's group request and the first PROD_NAME
    // field change slower, not faster (the processors are the members').
    static constexpr size_t kRowsPerGroupPart = 100000;
    // Parts' connections opened in the background as the file is opened: those of the first
    // group's members at 150,000 products. Opened when a text needs them they cost that text
    // 4-6 ms under Wine.
    static constexpr size_t kPartsOpenedAhead = 4;

    // Opens the file read-only, waiting for another program's lock as a request does. Throws
    // Exception "Cannot open the database FILE: reason", or the limit's lock failure.
    explicit ProductDatabase(const std::string& utf8Path, size_t rowsPerPart = kRowsPerPart,
                             size_t rowsPerKeyPart = kRowsPerKeyPart, size_t rowsPerPartAhead = kRowsPerPartAhead,
                             const RequestLimits& limits = {}, size_t rowsPerGroupPart = kRowsPerGroupPart);
    ~ProductDatabase() override;
    ProductDatabase(const ProductDatabase&) = delete;
    ProductDatabase& operator=(const ProductDatabase&) = delete;

    // Executes the plan and returns at most plan.count rows (all when negative; none, but the
    // columns, when 0), writing the packet straight into memory of the caller's (no copy). An
    // SQL error throws Exception with SQLite's own message, word for word; a text that would do
    // more than read is refused unrun (ReadOnlyAuthorizer); a request past its limits fails with
    // the limit's message.
    QueryResult Run(const RequestPlan& plan, const PacketMemory& memory) override;
    // The same for a client's text, recognised as the server recognises it, into a packet of
    // its own.
    QueryResult Run(std::string_view sql, long maxRows);
    DialogTexts::IsKeyword Keywords() const override { return DialogQueryPlanner::IsKeyword; }

    // See FileVersion: the call right after a successful Run takes the file as that Run read it.
    uint64_t ContentVersion() override;
    std::string SharedVersion() override;

    void SetLimits(const RequestLimits& limits) override;
    void Cancel() override;
    void Expire() override;

    // How many parts the last Run read its rows in on connections of their own (1: this one alone).
    size_t PartsOfLastRun() const { return partsOfLastRun_; }

    sqlite3* Handle() const { return db_.get(); }
    const std::string& Path() const { return path_; }

private:
    QueryResult RunWithinLimits(const RequestPlan& plan, const PacketMemory& memory);
    struct ReadAhead;
    // After a group text the dialog asks for the members of the list's first group. They are
    // read on the parts' connections while this one reads the group text (readText): the result
    // of that member text, or nothing when it is not read so (not a group text, no index, a
    // first group of fewer than two parts' rows, the file or the connection not fit for parts,
    // a failure).
    std::optional<FollowingResult> ReadWithFirstMembers(const std::optional<ReadAhead>& ahead,
                                                        const std::function<void()>& readText);
    std::optional<ReadAhead> PrepareFirstMembers(const RequestPlan& plan);
    std::optional<FollowingResult> ReadFirstMembers(const ReadAhead& ahead);
    // A group text that the planner answers with a skip-scan, counted in up to
    // mostParts parts: the parts' texts, or nothing when it is not read so (a small table, the
    // samples all in one group, a Count the groups could reach). Then read on the parts'
    // connections (columns: the planned text's); nothing when a part's connection was not ready.
    std::optional<std::vector<ScanSplitter::BoundText>> PrepareGroupParts(const RequestPlan& plan, size_t limit,
                                                                          size_t mostParts);
    std::optional<QueryResult> ReadGroupParts(const std::vector<ScanSplitter::BoundText>& parts,
                                              const std::vector<PacketColumn>& columns, const PacketMemory& memory);

    // Reads sql (the plan's statement, or the planned text when the planner rewrote it) in parts
    // on connections of their own, where it can be (a file in rollback-journal mode, a text of
    // the shapes ScanSplitter reads); the number of parts, 0 when not.
    size_t ReadInParts(std::string_view sql, const RequestPlan& plan, bool planned, int columns, size_t limit,
                       const std::function<void(size_t, sqlite3_stmt*)>& read);

    RequestLimit limit_;  // before the connections that ask it
    SqliteConnection db_;
    std::unique_ptr<ReadOnlyAuthorizer> authorizer_;
    std::string path_;
    DialogQueryPlanner planner_{nullptr};  // kept with the connection: it keeps what it looked up
    std::unique_ptr<ScanSplitter> splitter_;  // its connections are kept with this one
    size_t rowsPerKeyPart_;
    size_t rowsPerPartAhead_;
    size_t rowsPerGroupPart_;
    size_t partsOfLastRun_ = 1;
    FileVersion version_;  // of db_
};
