#pragma once
// The reference server's second backend: any database with an ODBC driver, reached through the
// system's ODBC layer (odbc32; under Wine it hands on to the Linux driver manager). It answers
// the same requests as the embedded SQLite file, with the same packet and the same rules.
//
// One connection per object, made at the first Run and made again by the next Run after it
// broke. Every session is read-only on the database's side. No request waits longer than the
// timeouts below for the database.
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Exception.h"
#include "platform/Win32Handle.h"

#include "server/odbc/OdbcHandle.h"
#include "server/odbc/PostgresPlanner.h"
#include "server/request/QueryBackend.h"

class OdbcDatabase final : public QueryBackend {
public:
    static constexpr unsigned long kLoginTimeoutSeconds = 10;
    // Keep-alive probes a connection string that sets none gets: a peer gone without a word is
    // noticed within about a minute (psqlODBC's keys; other drivers ignore keys they do not know).
    static constexpr const char* kKeepalives = "KeepaliveTime=30;KeepaliveInterval=10";
    // psqlODBC's level of rollback on errors: the transaction's (a failed request ends its burst
    // anyway), not the statement's, for which it would wrap every statement in a savepoint (in
    // which a snapshot cannot be exported or taken up).
    static constexpr const char* kRollbackOnError = "Protocol=7.4-1";

    // connectionString: UTF-8, DSN-less ("Driver={...};Server=...") or "DSN=...". It may hold a
    // password; no message of this class shows it.
    explicit OdbcDatabase(std::string connectionString);
    ~OdbcDatabase() override;
    OdbcDatabase(const OdbcDatabase&) = delete;
    OdbcDatabase& operator=(const OdbcDatabase&) = delete;

    // A connection that cannot be made throws "Cannot connect to the database CONNECTION:
    // REASON" (the connection string and the driver's words with the password masked); an SQL
    // error throws the driver's words.
    QueryResult Run(const RequestPlan& plan, const PacketMemory& memory) override;

    // PostgreSQL: the requests of one burst (a start-up, one action of the clerk's) run in one
    // REPEATABLE READ READ ONLY transaction, one snapshot of the data, which ends once no
    // request came for kBurstIdleMs: within it the number stays, so a byte-identical text asked
    // again is answered from its kept result, exactly. Any other database: another session's
    // commit is invisible from here, so every call is a new number and no request is answered
    // from an earlier result.
    static constexpr unsigned kBurstIdleMs = 200;

    // PostgreSQL: a text the database answers with one sequential scan of a table (see
    // PostgresScanSplit) and expects this many rows or more of is read through a cursor, in
    // blocks (psqlODBC would otherwise hold the whole result in the process before the first
    // row), on up to RequestLimits::readConnections connections at once, each a range of the
    // table, all in the snapshot of the request's transaction (exported to the others). The
    // others are made for such a result only and closed once none came for kPartsIdleMs.
    static constexpr double kLargeResultRows = 10000;
    static constexpr unsigned kCursorBlockRows = 10000;
    static constexpr unsigned kPartsIdleMs = 5000;
    // A group's members are read in parts the same way, each a piece of the key range of this
    // many rows or more, where the group has twice as many: the database counts it where the
    // field's statistics give it this many (one round trip, a few ms in the field's index).
    // Only where that pays. Pieces read at once save about a third of the whole's time and
    // more (688 -> 335 ms for 33,091 rows on three connections: the database reads the whole
    // with its own parallel workers, a cursor's piece without), but take five round trips more
    // (the cuts, each cursor's declaration and fetches; a login takes about eight), and a
    // connection to open takes a login (as long as this one's took, the others' at the same
    // time): worth it where those take less than a third of the whole's time (at 1,000,000
    // products over loopback, a group of 13,551 rows; over a network of 20 ms round trips, only
    // on connections open already). The whole's time is the group's rows times this
    // connection's time per row, measured on the last group it read whole (kMemberUsPerRow
    // before any).
    static constexpr double kMemberPartRows = 5000;
    // A group list brings its first group's members up to this many rows: a larger result is
    // not worth keeping for the next request (nor held beside the list in the process).
    static constexpr double kMostMembersAhead = 50000;
    static constexpr double kMemberUsPerRow = 15;
    uint64_t ContentVersion() override;

    // For OdbcConnectionPool. Park: the object's last request is over and its object released:
    // ends the burst and closes the parts' connections; true when the connection is open and
    // sound to serve another object. MarkReused: the connection waited since; should its next
    // request find it ended by the database, that request connects again and runs once more.
    const std::string& ConnectionString() const { return connectionString_; }
    bool Park();
    void MarkReused() { reused_ = true; }

    // Each statement runs under the request's QueryTimeout, which the database enforces
    // (SQL_ATTR_QUERY_TIMEOUT); Cancel and Expire cancel the running statement (SQLCancel).
    void SetLimits(const RequestLimits& limits) override;
    // PostgreSQL with package/PRODUCT-version.postgresql.sql run: the version that
    // PostgresCatalogueVersion reads, in the burst's snapshot. The burst's first statement reads it in its round trip.
    std::string CatalogueVersion(const RequestPlan& plan, bool readNow) override;
    void ConnectAhead() override;
    void Cancel() override;
    void Expire() override;

private:
    struct CursorRead;
    struct PartWork;
    struct PartsRunning;
    // Pieces of a large result on a part's connection (made as needed), on a thread of its own.
    static DWORD WINAPI ReadPart(void* work);
    // Starts reading running.reads on this many parts' connections, each on a thread of its own,
    // in snapshot: each takes the next piece not begun yet until none is left.
    void StartParts(PartsRunning& running, size_t connections, const std::string& snapshot, std::string_view sql);
    // Reads the pieces of running not begun yet on this connection, in its own transaction.
    void ReadPieces(PartsRunning& running, std::string_view sql);
    // The reads' rows joined in order into one packet in memory; the rows.
    static long JoinedInto(std::vector<CursorRead>& reads, const PacketMemory& memory);
    // Reads a large text of one table's scan, or returns false (nothing read) when it is not one.
    // rowTexts: whether the text's rows can be read as record texts (PostgresRowText).
    bool ReadLarge(const std::string& statement, std::string_view sql, const PacketMemory& memory, QueryResult& result,
                   bool& rowTexts);
    // Reads a group of 2 x kMemberPartRows members or more in pieces of its key range
    // (PostgresPlanner::MemberParts) on several connections, or returns false (nothing read).
    bool ReadMembersInParts(const RequestPlan& plan, const std::string& statement, std::string_view sql,
                            const PacketMemory& memory, QueryResult& result);
    // A group counted and cut into at most pieces pieces of its key range by the database (one
    // round trip, the snapshot exported in it where snapshot is given), or nothing (a failure,
    // fewer than two pieces).
    struct MemberCuts {
        double rows = 0;
        std::vector<std::string> pieces;  // the member text over each piece, in order
    };
    std::optional<MemberCuts> CountAndCut(const RequestPlan& members, const PostgresPrefixIndex& index, size_t pieces,
                                          std::string* snapshot);
    // How many connections, at most most, a group of about rows members pays to be read on
    // (1: whole).
    size_t MemberPartsWorth(double rows, size_t most) const;
    // How many pieces to cut a group of about rows members read on connections into: two a
    // connection where the round trips of the second (its cursor's declaration and fetch) cost
    // under a tenth of a connection's share of the read (a round trip about an eighth of the
    // login), so that one that begins late (its login, or the group list read first) takes
    // fewer; else one a connection.
    size_t MemberPieces(double rows, size_t connections) const;
    // The members of a group list's first group, which the dialog asks for next, read in pieces
    // on the parts' connections in the request's snapshot while this one reads the list (and
    // then takes the pieces not begun yet): started
    // (a few round trips of this connection's: the first key, its group's count and cuts) where
    // the field's statistics and then the count say the group pays for it; finished with the
    // list (nothing where a piece failed).
    struct FirstMembersAhead;
    void StartFirstMembers(const RequestPlan& groups, FirstMembersAhead& ahead);
    std::optional<FollowingResult> FinishFirstMembers(FirstMembersAhead& ahead);
    // Reads texts on up to connections connections (this one among them), each text in snapshot
    // through a cursor, joined in order; a connection that cannot be made leaves its share to
    // the others. records: the rows as record texts (false: the text's columns are known to have
    // a type read value by value, whose cursor is then declared at once).
    void ReadInParts(const std::vector<std::string>& texts, size_t connections, const std::string& snapshot,
                     bool records, std::string_view sql, const PacketMemory& memory, QueryResult& result);
    // Reads text through a cursor of this connection's transaction (made first in snapshot, when
    // given) into read; column names as sql writes them.
    void ReadThroughCursor(const std::string& text, std::string_view sql, const std::string& snapshot, CursorRead& read);
    // Reads a text of one table's rows through their record texts (PostgresRowText), or returns
    // false (nothing kept) when a column's type is not one read so.
    bool ReadRowTexts(const std::string& statement, std::string_view sql, const PacketMemory& memory, QueryResult& result);
    static bool FewRows(const RequestPlan& plan);
    bool ReadWindowRowTexts(const std::string& statement, std::string_view sql, const PacketMemory& memory,
                            QueryResult& result);
    std::vector<std::string> FirstColumn(const std::string& sql);
    std::vector<std::string> FirstColumnOf(SQLHSTMT statement);  // of the result statement is at
    std::vector<std::string> ExplainedWithColumns(const std::string& statement, std::string_view sql, bool& rowTexts);
    void RunOwn(const std::string& sql);  // a statement of the server's own, no result
    // Begins the burst's transaction where none is open (under connection_).
    void BeginBurst();
    // Ends the burst's transaction: nothing of it is kept (under connection_).
    void EndBurst();
    static void CALLBACK OnIdleTick(void* self, BOOLEAN);
    // The text to send for the plan: the PostgreSQL plan of one of the dialog's texts, or the
    // plan's statement as written (FIRST/SKIP in the standard's words).
    std::string Planned(const RequestPlan& plan, const std::string& statement);
    PostgresPrefixIndex PrefixIndexOf(const std::string& table, const std::string& field);
    static std::string PrefixIndexSql(const std::string& table, const std::string& field);
    static PostgresPrefixIndex PrefixIndexFrom(const std::optional<std::vector<std::string>>& row);
    // The first row of one of the server's own queries, each value as text (null: empty).
    std::optional<std::vector<std::string>> FirstRow(const std::string& sql);
    std::optional<std::vector<std::string>> FirstRowOf(SQLHSTMT statement);  // of the result statement is at
    QueryResult RunOnce(const RequestPlan& plan, const PacketMemory& memory);
    QueryResult RunConnected(const RequestPlan& plan, const std::string& sql, const PacketMemory& memory);  // under connection_
    // The catalogue's version this burst has read, or empty (under connection_).
    std::string BurstCatalogueVersion() const;
    // The version read at the result statement is at (no row, or a null: none).
    void ReadCatalogueVersion(SQLHSTMT statement);
    // Whether the session may still read the catalogue's version (after a failure that read it);
    // asks the database again and asks for no version from here on if not.
    bool StillVersioned();
    // Whether a look-up of PostgresCatalogueVersion::InstalledSql answered yes.
    static bool Installed(const std::optional<std::vector<std::string>>& row);
    void BeginBurstReadingNoVersion();  // under connection_
    void Stop(RequestLimit::Stop why);
    void Execute(SQLHSTMT statement, std::wstring& text);
    // A statement of its own on this connection, executed (its result the caller's to read).
    OdbcStatement Executed(std::wstring text);
    OdbcStatement Executed(const std::string& sql);
    void Connect();
    void Disconnect();
    void SetUpPostgresSession();
    std::wstring TransactionSettings() const;
    static constexpr int kTransactionSettings = 2;  // statements in TransactionSettings
    [[noreturn]] void Fail(SQLSMALLINT handleType, SQLHANDLE handle);
    Exception CannotConnect(const std::string& reason) const;

    std::string connectionString_;
    OdbcEnvironment env_;
    OdbcConnection dbc_;  // empty while not connected
    bool postgres_ = false;
    bool transactionBegins_ = false;  // PostgreSQL: the next statement is its transaction's first
    bool catalogueVersioned_ = false;  // the session may read the catalogue's version (looked up at connect)
    bool versionDue_ = false;          // the burst's first statement reads the catalogue's version too
    bool versionReadFailed_ = false;   // the last statement executed read it too, and failed
    std::optional<std::string> catalogueVersion_;  // read in this burst (empty: the database gave none)
    std::map<std::pair<std::string, std::string>, PostgresPrefixIndex> prefixIndexes_;  // of this connection
    std::set<std::string> valueByValue_;  // tables a column of which has a type row texts do not read
    RequestLimit limit_;
    CriticalSection connection_;     // held by Run and by the idle tick that ends a burst
    UniqueTimerQueueTimer idleTimer_;  // ticks while the connection serves PostgreSQL
    bool burstOpen_ = false;
    uint64_t snapshot_ = 0;          // the number of the burst's snapshot
    DWORD lastUse_ = 0;              // when the last request ended (GetTickCount)
    CriticalSection running_;        // guards statement_ and parts_ against a cancel from another thread
    SQLHSTMT statement_ = SQL_NULL_HSTMT;  // executing now, or null
    std::vector<std::unique_ptr<OdbcDatabase>> parts_;  // the other connections of a large result
    DWORD partsLastUse_ = 0;
    uint64_t cursors_ = 0;  // cursors declared on this connection
    bool reused_ = false;   // waited between objects, and no request has run on it since
    double connectMs_ = 0;  // how long the connection took to make
    double memberUsPerRow_ = kMemberUsPerRow;  // a group's members read whole, per row
    std::optional<Exception> aheadFailure_;  // ConnectAhead's, for the first request to throw
};
