#include "server/odbc/OdbcDatabase.h"

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Stopwatch.h"
#include "platform/WorkerPool.h"
#include "server/odbc/ColumnNames.h"
#include "server/odbc/ConnectionText.h"
#include "server/odbc/PostgresCatalogueVersion.h"
#include "server/odbc/PostgresPlanner.h"
#include "server/odbc/PostgresRowText.h"
#include "server/odbc/PostgresScanSplit.h"
#include "server/packet/ColumnPlan.h"
#include "server/packet/PacketWriter.h"
#include "server/sql/SqlText.h"
#include "server/sql/SqlTokens.h"

// Only the W functions: they are the ones every ODBC layer has (Wine's has no SQLDriverConnectA).

namespace {

bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The driver's UTF-16 text as the system's (SQLWCHAR and wchar_t are both 16 bits on Windows).
std::wstring_view WideText(const SQLWCHAR* text, size_t length) {
    return std::wstring_view(reinterpret_cast<const wchar_t*>(text), length);
}

struct Diagnostic {
    std::string state;
    std::string text;
};

std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> found;
    for (SQLSMALLINT record = 1; handle && record <= 8; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<size_t>(length) + 1);
            rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!Succeeded(rc)) break;
        length = std::min<SQLSMALLINT>(length, static_cast<SQLSMALLINT>(text.size() - 1));
        found.push_back(
            {Utf8FromWide(WideText(state, 5)), Utf8FromWide(WideText(text.data(), static_cast<size_t>(length)))});
    }
    return found;
}

// The driver's words: the first line of each of its messages (what follows is where the driver
// was, as in psqlODBC's "...;\nError while executing the query").
std::string Words(const std::vector<Diagnostic>& diagnostics) {
    std::string words;
    for (const Diagnostic& d : diagnostics) {
        std::string text = d.text.substr(0, d.text.find_first_of("\r\n"));
        while (!text.empty() && (text.back() == ';' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
        if (text.empty()) continue;
        if (!words.empty()) words += "; ";
        words += text;
    }
    return words.empty() ? "The ODBC driver reported a failure without a message" : words;
}

// The field type for the driver's description of a column.
void PlanFromDescription(SQLSMALLINT sqlType, SQLULEN size, PacketColumn& column, ColumnPlan& plan) {
    switch (sqlType) {
        case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
            plan.SetType(FieldType::String);
            if (size > 0 && size <= static_cast<SQLULEN>(std::numeric_limits<int32_t>::max()))
                column.size = static_cast<int32_t>(size);
            else
                plan.widthFromValues = true;
            break;
        case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIT:
            plan.SetType(FieldType::SmallInt);
            break;
        case SQL_INTEGER: case SQL_BIGINT:  // a 64-bit count is an Integer while it fits
            plan.SetType(FieldType::Integer);
            break;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL:
            plan.SetType(FieldType::Float);
            break;
        case SQL_GUID:
            plan.SetType(FieldType::Guid);
            column.size = 38;
            break;
        default:  // long texts, dates, times and anything else: as text, as wide as its values
            plan.SetType(FieldType::String);
            plan.widthFromValues = true;
    }
    column.type = plan.type;
}

// "No limit" in the standard's words, for a window of rows that skips but sets no FIRST.
constexpr const char* kAllRows = "ALL";

// The statement to send: the one statement of the text.
std::string OneStatement(std::string_view sql) {
    if (sql.empty()) throw Exception("The command text is empty");
    size_t start = 0;
    size_t end = FirstStatementEnd(sql);
    while (end < sql.size() && IsBlankSql(sql.substr(start, end - start))) {  // empty statements before it
        start = end + 1;
        end = start + FirstStatementEnd(sql.substr(start));
    }
    std::string_view statement = sql.substr(start, end - start);
    if (IsBlankSql(statement)) throw Exception("The command text holds no SQL statement");
    if (end < sql.size() && !IsBlankSql(sql.substr(end + 1)))
        throw Exception("The command text holds more than one SQL statement");
    if (!IsQueryStatement(statement)) throw Exception(kReadOnlyRefusal);
    return std::string(statement);
}

std::wstring StatementText(std::string_view sql) { return WideFromUtf8(OneStatement(sql)); }

// The connection string with the keys below, each unless it sets that key itself.
std::string WithDefaults(const std::string& connection) {
    std::string upper = connection;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    std::string text = connection;
    auto add = [&](const char* key, const char* keys) {
        if (upper.find(key) != std::string::npos) return;
        if (!text.empty() && text.back() != ';') text += ';';
        text += keys;
    };
    add("KEEPALIVE", OdbcDatabase::kKeepalives);
    add("PROTOCOL", OdbcDatabase::kRollbackOnError);
    return text;
}

// Into utf8, keeping its room for the next value of the fetch.
void Utf8Of(const SQLWCHAR* wide, size_t length, std::string& utf8) { Utf8FromWide(WideText(wide, length), utf8); }

int32_t Checked(const ColumnPlan& plan, const PacketColumn& column, int64_t value, size_t row) {
    if (!plan.Fits(value)) ColumnPlan::ThrowOutOfRange(column, value, row);
    return static_cast<int32_t>(value);
}

// Reads a text value of the current row into utf8; false for a null.
bool ReadText(SQLHSTMT stmt, SQLUSMALLINT column, std::vector<SQLWCHAR>& wide, std::string& utf8,
              const std::function<void()>& fail) {
    size_t have = 0;
    for (;;) {
        SQLLEN indicator = 0;
        const size_t room = wide.size() - have;
        SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, wide.data() + have,
                                  static_cast<SQLLEN>(room * sizeof(SQLWCHAR)), &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) fail();
        if (indicator == SQL_NULL_DATA) return false;
        if (rc == SQL_SUCCESS) {
            have += static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
            break;
        }
        // Cut short: keep what came (less its terminator) and make room for the rest.
        have += room - 1;
        size_t rest = indicator == SQL_NO_TOTAL ? wide.size() : static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
        wide.resize(have + rest + 1);
    }
    Utf8Of(wide.data(), have, utf8);
    return true;
}

// Row by row, each value asked for on its own: any column, any length.
size_t FetchRows(SQLHSTMT stmt, std::vector<ColumnPlan>& plans, PacketWriter& writer, size_t limit,
                 const std::function<void()>& fail) {
    std::vector<SQLWCHAR> wide(256);
    std::string utf8;
    size_t rows = 0;
    while (rows < limit) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) fail();
        writer.BeginRow();
        for (size_t c = 0; c < plans.size(); ++c) {
            ColumnPlan& plan = plans[c];
            const SQLUSMALLINT column = static_cast<SQLUSMALLINT>(c + 1);
            SQLLEN indicator = 0;
            if (plan.kind == ColumnPlan::Text) {
                if (!ReadText(stmt, column, wide, utf8, fail)) {
                    writer.AddNull();
                    continue;
                }
                plan.SawText(utf8.size());
                writer.AddText(utf8);
            } else if (plan.kind == ColumnPlan::Real) {
                double value = 0;
                if (!Succeeded(SQLGetData(stmt, column, SQL_C_DOUBLE, &value, sizeof value, &indicator))) fail();
                if (indicator == SQL_NULL_DATA) writer.AddNull();
                else writer.AddFloat(value);
            } else {
                SQLBIGINT value = 0;
                if (!Succeeded(SQLGetData(stmt, column, SQL_C_SBIGINT, &value, sizeof value, &indicator))) fail();
                if (indicator == SQL_NULL_DATA) writer.AddNull();
                else writer.AddInteger(Checked(plan, writer.Columns()[c], value, rows));
            }
        }
        ++rows;
    }
    return rows;
}

// Texts no longer than this (in characters) are fetched in blocks of rows.
constexpr SQLULEN kWidestBoundText = 4000;
constexpr SQLULEN kBlockRows = 256;

bool Bindable(const std::vector<ColumnPlan>& plans, const std::vector<PacketColumn>& columns) {
    for (size_t c = 0; c < plans.size(); ++c)
        if (plans[c].kind == ColumnPlan::Text &&
            (plans[c].widthFromValues || columns[c].size <= 0 || static_cast<SQLULEN>(columns[c].size) > kWidestBoundText))
            return false;
    return true;
}

// A block of rows per fetch into buffers bound by column: one call for many values (each call
// crosses from the program into the driver, under Wine from Windows code into Unix code). A
// declared width bounds every text; a UTF-16 buffer of twice the width holds any of them.
size_t FetchBlocks(SQLHSTMT stmt, const std::vector<ColumnPlan>& plans, const std::vector<PacketColumn>& columns,
                   PacketWriter& writer, size_t limit, const std::function<void()>& fail) {
    struct Buffer {
        std::vector<uint8_t> data;
        std::vector<SQLLEN> indicators;
        SQLLEN width = 0;  // bytes per row
    };
    std::vector<Buffer> buffers(plans.size());
    for (size_t c = 0; c < plans.size(); ++c) {
        Buffer& b = buffers[c];
        SQLSMALLINT type = SQL_C_SBIGINT;
        if (plans[c].kind == ColumnPlan::Text) {
            type = SQL_C_WCHAR;
            b.width = static_cast<SQLLEN>((2 * static_cast<SQLULEN>(columns[c].size) + 1) * sizeof(SQLWCHAR));
        } else {
            if (plans[c].kind == ColumnPlan::Real) type = SQL_C_DOUBLE;
            b.width = 8;
        }
        b.data.resize(static_cast<size_t>(b.width) * kBlockRows);
        b.indicators.resize(kBlockRows);
        if (!Succeeded(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), type, b.data.data(), b.width,
                                  b.indicators.data())))
            fail();
    }
    SQLULEN fetched = 0;
    if (!Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0)) ||
        !Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
        fail();
    std::string utf8;
    size_t rows = 0;
    while (rows < limit) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) fail();
        for (SQLULEN r = 0; r < fetched && rows < limit; ++r, ++rows) {
            writer.BeginRow();
            for (size_t c = 0; c < plans.size(); ++c) {
                const Buffer& b = buffers[c];
                const SQLLEN indicator = b.indicators[r];
                const uint8_t* value = b.data.data() + static_cast<size_t>(b.width) * r;
                if (indicator == SQL_NULL_DATA) {
                    writer.AddNull();
                } else if (plans[c].kind == ColumnPlan::Text) {
                    if (indicator < 0 || indicator > b.width - static_cast<SQLLEN>(sizeof(SQLWCHAR)))
                        throw Exception("Column '" + columns[c].name + "': a value in row " + std::to_string(rows + 1) +
                                        " is longer than its declared width " + std::to_string(columns[c].size));
                    Utf8Of(reinterpret_cast<const SQLWCHAR*>(value), static_cast<size_t>(indicator) / sizeof(SQLWCHAR), utf8);
                    writer.AddText(utf8);
                } else if (plans[c].kind == ColumnPlan::Real) {
                    double v;
                    std::memcpy(&v, value, sizeof v);
                    writer.AddFloat(v);
                } else {
                    int64_t v;
                    std::memcpy(&v, value, sizeof v);
                    writer.AddInteger(Checked(plans[c], columns[c], v, rows));
                }
            }
        }
    }
    SQLFreeStmt(stmt, SQL_UNBIND);
    return rows;
}

}  // namespace

OdbcDatabase::OdbcDatabase(std::string connectionString) : connectionString_(std::move(connectionString)) {}

OdbcDatabase::~OdbcDatabase() {
    idleTimer_.reset();  // waits for a tick that is running: none comes after
    Disconnect();
}

void OdbcDatabase::Disconnect() {
    burstOpen_ = false;
    transactionBegins_ = false;
    catalogueVersion_.reset();
    dbc_.reset();
}

uint64_t OdbcDatabase::ContentVersion() {
    CriticalSection::Guard hold(connection_);
    if (!postgres_) return ++snapshot_;
    // Outside a burst: the number of the snapshot the next request's transaction takes.
    return burstOpen_ ? snapshot_ : snapshot_ + 1;
}

void OdbcDatabase::BeginBurst() {
    if (!postgres_ || burstOpen_) return;
    // With autocommit off the driver begins the transaction with the next statement; the
    // session's characteristics make it REPEATABLE READ READ ONLY.
    ++snapshot_;
    burstOpen_ = true;
    transactionBegins_ = true;
    versionDue_ = catalogueVersioned_;
    catalogueVersion_.reset();
    HANDLE timer = nullptr;
    if (!idleTimer_ && ::CreateTimerQueueTimer(&timer, nullptr, OnIdleTick, this, kBurstIdleMs / 2, kBurstIdleMs / 2,
                                               WT_EXECUTEDEFAULT))
        idleTimer_.reset(timer);
}

void OdbcDatabase::EndBurst() {
    if (burstOpen_ && dbc_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    burstOpen_ = false;
    catalogueVersion_.reset();
}

// A snapshot is never held through the clerk's think time (it would keep the database from
// cleaning up behind the tills): a burst idle for kBurstIdleMs ends. A tick that finds a
// request running leaves it to a later tick.
void CALLBACK OdbcDatabase::OnIdleTick(void* context, BOOLEAN) {
    auto* self = static_cast<OdbcDatabase*>(context);
    CriticalSection::TryGuard hold(self->connection_);
    if (!hold.Held()) return;
    if (self->burstOpen_ && ::GetTickCount() - self->lastUse_ >= kBurstIdleMs) self->EndBurst();
    if (!self->parts_.empty() && ::GetTickCount() - self->partsLastUse_ >= kPartsIdleMs) {
        std::vector<std::unique_ptr<OdbcDatabase>> idle;
        {
            CriticalSection::Guard guard(self->running_);
            idle.swap(self->parts_);
        }
    }
}

Exception OdbcDatabase::CannotConnect(const std::string& reason) const {
    return Exception("Cannot connect to the database " + MaskPasswords(connectionString_) + ": " + MaskPasswords(reason));
}

void OdbcDatabase::Connect() {
    const Stopwatch watch;
    auto fail = [&](SQLSMALLINT type, SQLHANDLE handle) -> Exception {
        std::string words = Words(Diagnostics(type, handle));
        Disconnect();
        return CannotConnect(words);
    };
    if (!env_) {
        env_ = AllocateOdbcHandle<SQL_HANDLE_ENV>(SQL_NULL_HANDLE);
        if (!env_) throw CannotConnect("the ODBC driver manager is not available");
        SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    dbc_ = AllocateOdbcHandle<SQL_HANDLE_DBC>(env_.get());
    if (!dbc_) throw fail(SQL_HANDLE_ENV, env_.get());
    SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    std::wstring text = WideFromUtf8(WithDefaults(connectionString_));
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc_.get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS, completed,
                                     static_cast<SQLSMALLINT>(sizeof completed / sizeof *completed),
                                     &completedLength, SQL_DRIVER_NOPROMPT);
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    SecureZeroMemory(completed, sizeof completed);
    if (!Succeeded(rc)) throw fail(SQL_HANDLE_DBC, dbc_.get());
    // The standard's way first; drivers that take it as a mere hint get their own statement.
    SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    SQLWCHAR dbms[64] = {};
    SQLSMALLINT dbmsLength = 0;
    SQLGetInfoW(dbc_.get(), SQL_DBMS_NAME, dbms, sizeof dbms, &dbmsLength);
    std::wstring name(reinterpret_cast<const wchar_t*>(dbms));
    postgres_ = name == L"PostgreSQL";
    prefixIndexes_.clear();
    valueByValue_.clear();
    if (postgres_) {
        try {
            SetUpPostgresSession();
        } catch (const Exception& e) {
            Disconnect();  // never serves a session that is not read-only
            throw CannotConnect(e.Message());
        }
        // From here on a burst's requests share one transaction and so one snapshot, never
        // committed: whatever a free query set in it (set_config of the read-only default or
        // of the timeout included) is rolled back with it, so the session's settings need no
        // statement of their own again.
        SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    }
    connectMs_ = watch.Milliseconds();
}

// The session's settings in one statement, one round trip, committed by itself: every
// transaction REPEATABLE READ READ ONLY, and the request's limit as the statement timeout (set
// so rather than through SQL_ATTR_QUERY_TIMEOUT, for which psqlODBC sends a SET of its own
// whenever a statement's timeout differs from the last one's, its catalogue look-ups'
// included). Each transaction of the server's sets them for itself as well (see Execute). The
// same round trip asks whether the catalogue's version may be read.
void OdbcDatabase::SetUpPostgresSession() {
    const unsigned seconds = limit_.Limits().querySeconds;
    std::wstring text = L"SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY;"
                        L"SET statement_timeout = " + std::to_wstring(seconds * 1000ull) + L";" +
                        WideFromUtf8(PostgresCatalogueVersion::InstalledSql());
    OdbcStatement stmt = Executed(std::move(text));
    for (int passed = 0; passed < 2; ++passed)
        if (!Succeeded(SQLMoreResults(stmt.get()))) Fail(SQL_HANDLE_STMT, stmt.get());
    catalogueVersioned_ = Installed(FirstRowOf(stmt.get()));
}

bool OdbcDatabase::Installed(const std::optional<std::vector<std::string>>& row) {
    return row && row->size() == 1 && (*row)[0] == "1";
}

// A burst whose version is read by a statement of its own, not by the next one's round trip.
void OdbcDatabase::BeginBurstReadingNoVersion() {
    BeginBurst();
    versionDue_ = false;
}

// The statements that begin each transaction of the server's, before its first query: a
// session's characteristics do not survive a pooler in transaction mode, which gives every
// transaction a server connection of its own, so the transaction is made read-only, one
// snapshot and bounded by the limit itself (the limit is the request's: the settings may have
// changed since the session began).
std::wstring OdbcDatabase::TransactionSettings() const {
    return L"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY;SET LOCAL statement_timeout = " +
           std::to_wstring(limit_.Limits().querySeconds * 1000ull) + L";";
}

// Runs text on statement, which a cancel from another thread can reach meanwhile. The first
// statement of a transaction of the server's goes with TransactionSettings in its round trip,
// and the burst's first with the catalogue's version, whose results are passed over: the
// statement's own comes first for the caller.
void OdbcDatabase::Execute(SQLHSTMT statement, std::wstring& text) {
    if (!postgres_)
        SQLSetStmtAttrW(statement, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(limit_.Limits().querySeconds)), 0);
    const bool settings = postgres_ && std::exchange(transactionBegins_, false);
    const bool version = settings && std::exchange(versionDue_, false);
    if (version) text = WideFromUtf8(PostgresCatalogueVersion::VersionSql() + ";") + text;
    if (settings) text = TransactionSettings() + text;
    {
        CriticalSection::Guard guard(running_);
        statement_ = statement;
    }
    SQLRETURN rc = SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    {
        CriticalSection::Guard guard(running_);
        statement_ = SQL_NULL_HSTMT;
    }
    versionReadFailed_ = version && !Succeeded(rc) && rc != SQL_NO_DATA;
    if (!Succeeded(rc) && rc != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, statement);
    for (int passed = 0; settings && passed < kTransactionSettings; ++passed)
        if (!Succeeded(SQLMoreResults(statement))) Fail(SQL_HANDLE_STMT, statement);
    if (!version) return;
    ReadCatalogueVersion(statement);
    if (!Succeeded(SQLMoreResults(statement))) Fail(SQL_HANDLE_STMT, statement);
}

void OdbcDatabase::ReadCatalogueVersion(SQLHSTMT statement) {
    const std::optional<std::vector<std::string>> row = FirstRowOf(statement);
    catalogueVersion_ = row && row->size() == 1 ? (*row)[0] : std::string();
}

std::string OdbcDatabase::BurstCatalogueVersion() const {
    return burstOpen_ && catalogueVersion_ ? *catalogueVersion_ : std::string();
}

std::string OdbcDatabase::CatalogueVersion(const RequestPlan& plan, bool readNow) {
    if (!PostgresCatalogueVersion::ReadsTheCatalogueAlone(plan)) return {};
    if (!readNow) {
        CriticalSection::TryGuard hold(connection_);
        return hold.Held() ? BurstCatalogueVersion() : std::string();
    }
    CriticalSection::Guard hold(connection_);
    if (!dbc_ || !postgres_ || !catalogueVersioned_) return {};  // a connection to make is Run's
    if (burstOpen_ && catalogueVersion_) return *catalogueVersion_;
    // Read now, in the burst's snapshot (begun by this statement where none is open): the
    // request's own text may not need to run at all.
    limit_.Begin();
    BeginBurstReadingNoVersion();
    try {
        OdbcStatement stmt = Executed(PostgresCatalogueVersion::VersionSql());
        ReadCatalogueVersion(stmt.get());
    } catch (const Exception&) {
        if (limit_.Stopped() != RequestLimit::Stop::None) throw;
        if (dbc_) StillVersioned();
        return {};
    }
    lastUse_ = ::GetTickCount();
    return BurstCatalogueVersion();
}

bool OdbcDatabase::StillVersioned() {
    CriticalSection::Guard hold(connection_);
    if (!dbc_) return false;
    BeginBurstReadingNoVersion();
    catalogueVersioned_ = Installed(FirstRow(PostgresCatalogueVersion::InstalledSql()));
    return catalogueVersioned_;
}

OdbcStatement OdbcDatabase::Executed(std::wstring text) {
    OdbcStatement stmt = AllocateOdbcHandle<SQL_HANDLE_STMT>(dbc_.get());
    if (!stmt) Fail(SQL_HANDLE_DBC, dbc_.get());
    Execute(stmt.get(), text);
    return stmt;
}

OdbcStatement OdbcDatabase::Executed(const std::string& sql) { return Executed(WideFromUtf8(sql)); }

std::string OdbcDatabase::Planned(const RequestPlan& plan, const std::string& statement) {
    if (!postgres_) return statement;
    std::optional<std::string> planned =
        PostgresPlanner::Plan(plan, [&](const std::string& table, const std::string& field) { return PrefixIndexOf(table, field); });
    return planned ? *planned : statement;
}

// Whether the field has a btree index that serves byte-order ranges (see PostgresPlanner): the
// catalogue is asked once per field and connection. The names are bare identifiers of the
// dialog's text (no quote or backslash in them), folded as PostgreSQL folds unquoted names.
PostgresPrefixIndex OdbcDatabase::PrefixIndexOf(const std::string& table, const std::string& field) {
    const auto key = std::make_pair(table, field);
    auto found = prefixIndexes_.find(key);
    if (found != prefixIndexes_.end()) return found->second;
    return prefixIndexes_[key] = PrefixIndexFrom(FirstRow(PrefixIndexSql(table, field)));
}

std::string OdbcDatabase::PrefixIndexSql(const std::string& table, const std::string& field) {
    static const char kIsC[] = " IN ('C', 'POSIX')";
    const std::string collationIsC =
        "(SELECT CASE WHEN k.collname = 'default' THEN (SELECT datcollate FROM pg_database WHERE datname = "
        "current_database()) ELSE k.collcollate END FROM pg_collation k WHERE k.oid = %COLL%)" + std::string(kIsC);
    auto isC = [&](const std::string& oid) {
        std::string text = collationIsC;
        text.replace(text.find("%COLL%"), 6, oid);
        return text;
    };
    auto btreeIndex = [&](const std::string& condition) {
        return "EXISTS (SELECT 1 FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_am am ON am.oid = "
               "ic.relam JOIN pg_opclass oc ON oc.oid = i.indclass[0] WHERE i.indrelid = c.oid AND i.indkey[0] = a.attnum "
               "AND i.indpred IS NULL AND am.amname = 'btree' AND " + condition + ")";
    };
    return "SELECT (a.atttypid IN ('text'::regtype, 'varchar'::regtype))::int, "
           "coalesce((SELECT collisdeterministic FROM pg_collation WHERE oid = a.attcollation), true)::int, " +
           btreeIndex("oc.opcname IN ('text_pattern_ops', 'varchar_pattern_ops')") + "::int, " +
           btreeIndex("oc.opcname IN ('text_ops', 'varchar_ops') AND " + isC("i.indcollation[0]")) + "::int, " +
           "coalesce(" + isC("a.attcollation") + ", false)::int, " +
           // How its values spread, to cut a large group's range (PostgresColumnStatistics).
           "s.histogram_bounds::text, s.most_common_vals::text, s.most_common_freqs::text, s.null_frac::text, "
           "c.reltuples::text "
           "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND NOT a.attisdropped AND a.attnum > 0 "
           "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_stats s ON s.schemaname = n.nspname AND "
           "s.tablename = c.relname AND s.attname = a.attname AND NOT s.inherited "
           "WHERE c.oid = to_regclass(" + StringLiteral(table) + ") AND a.attname = lower(" + StringLiteral(field) + ")";
}

PostgresPrefixIndex OdbcDatabase::PrefixIndexFrom(const std::optional<std::vector<std::string>>& row) {
    PostgresPrefixIndex index;
    if (row && row->size() == 10) {
        const auto yes = [&](size_t i) { return (*row)[i] == "1"; };
        const bool usable = yes(0) && yes(1);  // text or varchar, deterministic collation
        if (usable && yes(3) && yes(4)) index.kind = PostgresPrefixIndex::Kind::CollationC;
        else if (usable && yes(2)) index.kind = PostgresPrefixIndex::Kind::PatternOperators;
        index.byteOrder = yes(4);
        if (index.kind != PostgresPrefixIndex::Kind::None)
            index.statistics = PostgresColumnStatistics::From((*row)[5], (*row)[6], (*row)[7], (*row)[8], (*row)[9]);
    }
    return index;
}

std::optional<std::vector<std::string>> OdbcDatabase::FirstRow(const std::string& sql) {
    OdbcStatement stmt = AllocateOdbcHandle<SQL_HANDLE_STMT>(dbc_.get());
    if (!stmt) return std::nullopt;
    const SQLHSTMT raw = stmt.get();
    std::wstring text = WideFromUtf8(sql);
    try {
        Execute(raw, text);
    } catch (const Exception&) {
        // No plan then: the text runs as written, in a transaction of its own where the failure
        // ended this one (it begins with the transaction's settings again).
        if (limit_.Stopped() != RequestLimit::Stop::None) throw;
        if (dbc_) BeginBurst();
        return std::nullopt;
    }
    return FirstRowOf(raw);
}

std::optional<std::vector<std::string>> OdbcDatabase::FirstRowOf(SQLHSTMT raw) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(raw, &count)) || count <= 0 || !Succeeded(SQLFetch(raw))) return std::nullopt;
    std::vector<std::string> row;
    std::vector<SQLWCHAR> wide(64);
    std::string utf8;
    struct Unreadable {};
    try {
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
            if (!ReadText(raw, c, wide, utf8, [] { throw Unreadable{}; })) utf8.clear();
            row.push_back(utf8);
        }
    } catch (const Unreadable&) {
        return std::nullopt;
    }
    return row;
}

void OdbcDatabase::SetLimits(const RequestLimits& limits) { limit_.SetLimits(limits); }

void OdbcDatabase::ConnectAhead() {
    CriticalSection::Guard hold(connection_);
    if (dbc_) return;
    try {
        Connect();
    } catch (const Exception& e) {
        aheadFailure_ = e;
    }
}

void OdbcDatabase::Cancel() { Stop(RequestLimit::Stop::Cancelled); }

void OdbcDatabase::Expire() { Stop(RequestLimit::Stop::TimedOut); }

void OdbcDatabase::Stop(RequestLimit::Stop why) {
    limit_.Request(why);
    CriticalSection::Guard guard(running_);
    if (statement_) SQLCancel(statement_);
    for (const std::unique_ptr<OdbcDatabase>& part : parts_) part->Stop(why);
}

void OdbcDatabase::Fail(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> diagnostics = Diagnostics(handleType, handle);
    std::string words = Words(diagnostics);
    // A connection that broke is made again next time: class 08 (connection exception), class 57
    // (operator intervention: the database shut down or ended the session), or the driver says
    // it is dead.
    // A statement cancelled (57014: by its timeout or by a cancel) leaves the session as it was.
    bool broken = false;
    bool cancelled = false;
    for (const Diagnostic& d : diagnostics) {
        const bool ended = d.state == "57014" || d.state == "HY008";
        cancelled = cancelled || ended;
        broken = broken || d.state.compare(0, 2, "08") == 0 || (d.state.compare(0, 2, "57") == 0 && !ended);
    }
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (dbc_ && Succeeded(SQLGetConnectAttrW(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
        broken = true;
    if (broken) Disconnect();
    else EndBurst();  // a failed statement aborts the transaction: the next request begins another
    if (cancelled && limit_.Stopped() == RequestLimit::Stop::None) limit_.Request(RequestLimit::Stop::TimedOut);
    if (cancelled) throw limit_.Failure();
    throw Exception(MaskPasswords(words));
}

namespace {

// The result's columns as the driver describes them, named as sql writes them.
struct Described {
    std::vector<PacketColumn> columns;
    std::vector<ColumnPlan> plans;
};

Described Describe(SQLHSTMT stmt, std::string_view sql, const std::function<void()>& fail) {
    SQLSMALLINT count = 0;
    if (!Succeeded(SQLNumResultCols(stmt, &count))) fail();
    if (count <= 0) throw Exception(kReadOnlyRefusal);
    Described d;
    d.columns.resize(static_cast<size_t>(count));
    d.plans.resize(static_cast<size_t>(count));
    std::vector<std::string> reported;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        if (!Succeeded(SQLDescribeColW(stmt, i, name, static_cast<SQLSMALLINT>(sizeof name / sizeof *name), &nameLength,
                                       &sqlType, &size, &digits, &nullable)))
            fail();
        PacketColumn& c = d.columns[i - 1u];
        reported.push_back(Utf8FromWide(reinterpret_cast<const wchar_t*>(name)));
        PlanFromDescription(sqlType, size, c, d.plans[i - 1u]);
        c.required = nullable == SQL_NO_NULLS;
    }
    std::vector<std::string> names = ColumnNamesAsWritten(sql, reported);
    for (size_t i = 0; i < d.columns.size(); ++i) d.columns[i].name = names[i];
    return d;
}

size_t FetchInto(SQLHSTMT stmt, Described& d, PacketWriter& writer, size_t limit, const std::function<void()>& fail) {
    return Bindable(d.plans, d.columns) ? FetchBlocks(stmt, d.plans, d.columns, writer, limit, fail)
                                        : FetchRows(stmt, d.plans, writer, limit, fail);
}

// Whether every column is of a type whose record text PostgresRowText reads as the driver would.
bool RowTextsReadable(SQLHSTMT stmt, const Described& d) {
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(d.columns.size()); ++i) {
        SQLWCHAR name[64] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLColAttributeW(stmt, i, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)) ||
            !PostgresRowText::Readable(Utf8FromWide(reinterpret_cast<const wchar_t*>(name))))
            return false;
    }
    return true;
}

// Record texts as fetched (UTF-16), kept compact until they are parsed.
struct FetchedTexts {
    std::vector<SQLWCHAR> units;
    std::vector<size_t> ends;  // each record's end in units
    void Add(const SQLWCHAR* text, size_t length) {
        units.insert(units.end(), text, text + length);
        ends.push_back(units.size());
    }
    void Clear() {
        units.clear();
        ends.clear();
    }
};

// Records are parsed in batches of this many, in slices of at least kRowsPerSlice on the
// server's threads: converting and parsing costs about 5 us a PRODUCT row, twice the driver's
// fetch, and the driver hands the next block over while nothing else uses the statement.
constexpr size_t kRowsPerBatch = 8192;
constexpr size_t kRowsPerSlice = 512;
// A whole result's batches in parse at a time (the rows are in the driver's memory already).
constexpr size_t kWholeReadBatchesInParse = 16;

// The batch's records (the first of them row firstRow of the result) into writers appended to
// parts in order, one a slice; the widths of d's plans take in every slice's.
void ParseTexts(const FetchedTexts& batch, size_t firstRow, Described& d, std::vector<PacketWriter>& parts) {
    const size_t rows = batch.ends.size();
    if (rows == 0) return;
    const size_t slices = std::min<size_t>(4, (rows + kRowsPerSlice - 1) / kRowsPerSlice);
    std::vector<PacketWriter> writers;
    std::vector<std::vector<ColumnPlan>> plans(slices, d.plans);
    for (size_t i = 0; i < slices; ++i) writers.emplace_back(d.columns);
    WorkerPool::Run(slices, [&](size_t slice) {
        std::string utf8, scratch;
        const size_t begin = rows * slice / slices, end = rows * (slice + 1) / slices;
        for (size_t r = begin; r < end; ++r) {
            const size_t from = r == 0 ? 0 : batch.ends[r - 1];
            Utf8Of(batch.units.data() + from, batch.ends[r] - from, utf8);
            PostgresRowText::AddRecord(utf8, plans[slice], d.columns, writers[slice], firstRow + r, scratch);
        }
    });
    for (size_t i = 0; i < slices; ++i) {
        ColumnPlan::TakeWidths(d.plans, plans[i]);
        parts.push_back(std::move(writers[i]));
    }
}

// A batch of record texts fetched, for its parse: the texts, the row of the result the first of
// them is, and whether it is the statement's last.
using BatchSink = std::function<void(FetchedTexts&& batch, size_t firstRow, bool last)>;

// The record texts of a result (PostgresRowText::RowsOf), a row of d's columns each, into
// writers appended to parts in order (firstRow: the rows parts holds already): fetched in
// blocks where the records' length is bounded, each batch of them parsed into parts or, given
// sink, handed to it; else row by row into parts.
constexpr size_t kRowTextBlockBytes = 1 << 20;

size_t FetchRowTexts(SQLHSTMT stmt, Described& d, std::vector<PacketWriter>& parts, size_t firstRow, size_t limit,
                     const std::function<void()>& fail, const BatchSink& sink = nullptr,
                     size_t batchRows = kRowsPerBatch) {
    const BatchSink parse = sink ? sink : BatchSink([&](FetchedTexts&& batch, size_t first, bool) {
        ParseTexts(batch, first, d, parts);
    });
    size_t rows = 0;
    const std::optional<size_t> most = PostgresRowText::MostUnits(d.columns, d.plans);
    if (!most) {
        std::vector<SQLWCHAR> wide(4096);
        std::string utf8, scratch;
        parts.emplace_back(d.columns);
        while (rows < limit) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA) break;
            if (!Succeeded(rc)) fail();
            if (!ReadText(stmt, 1, wide, utf8, fail)) utf8.clear();  // no record: refused below
            PostgresRowText::AddRecord(utf8, d.plans, d.columns, parts.back(), firstRow + rows++, scratch);
        }
        return rows;
    }
    const SQLLEN width = static_cast<SQLLEN>((*most + 1) * sizeof(SQLWCHAR));
    const SQLULEN blockRows = std::clamp<SQLULEN>(kRowTextBlockBytes / static_cast<size_t>(width), 1, kBlockRows);
    std::vector<uint8_t> data(static_cast<size_t>(width) * blockRows);
    std::vector<SQLLEN> indicators(blockRows);
    SQLULEN fetched = 0;
    if (!Succeeded(SQLBindCol(stmt, 1, SQL_C_WCHAR, data.data(), width, indicators.data())) ||
        !Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0)) ||
        !Succeeded(SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)))
        fail();
    FetchedTexts batch;
    size_t batchFirst = 0;
    while (rows < limit) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) fail();
        for (SQLULEN r = 0; r < fetched && rows < limit; ++r, ++rows) {
            const SQLLEN indicator = indicators[r];
            if (indicator < 0 || indicator > width - static_cast<SQLLEN>(sizeof(SQLWCHAR)))
                throw Exception("The database's text of row " + std::to_string(firstRow + rows + 1) +
                                " is longer than its columns allow");
            batch.Add(reinterpret_cast<const SQLWCHAR*>(data.data() + static_cast<size_t>(width) * r),
                      static_cast<size_t>(indicator) / sizeof(SQLWCHAR));
        }
        if (batch.ends.size() >= batchRows) {
            parse(std::move(batch), firstRow + batchFirst, false);
            batchFirst = rows;
            batch = FetchedTexts();
        }
    }
    if (!batch.ends.empty()) parse(std::move(batch), firstRow + batchFirst, true);
    SQLFreeStmt(stmt, SQL_UNBIND);
    return rows;
}

// Batches of record texts parsed on the server's threads while the connection fetches on (the
// next rows of the statement, the next block of a cursor or its next piece): neither the
// database nor the driver waits for the parse. Up to `most` batches at a time; their rows go to
// the writers in order, and the plans' widths take in the batches'.
class RowTextParser {
public:
    explicit RowTextParser(size_t most = 1) : most_(most) {}

    // Parses batch (the first of its rows row firstRow of the result, of d's columns), into
    // writers and plans once it is done (Finish), and first the oldest in parse where `most`
    // are.
    void Start(FetchedTexts&& batch, size_t firstRow, const Described& d, std::vector<PacketWriter>& writers,
               std::vector<ColumnPlan>& plans) {
        if (parsing_.size() >= most_) FinishOldest(writers, plans);
        parsing_.push_back(std::make_unique<Batch>());
        Batch& b = *parsing_.back();
        b.texts = std::move(batch);
        b.firstRow = firstRow;
        b.d = d;
        b.job = WorkerPool::Start([&b] {
            try {
                ParseTexts(b.texts, b.firstRow, b.d, b.writers);
            } catch (const Exception& e) {
                b.failure = e;
            }
        });
    }
    // Every batch in parse done, its rows after those of writers; throws what a parse threw.
    void Finish(std::vector<PacketWriter>& writers, std::vector<ColumnPlan>& plans) {
        while (!parsing_.empty()) FinishOldest(writers, plans);
    }
    // The last batch parsed on this thread, with nothing left to fetch (no thread to hand it to,
    // nor to wait for), while the ones before are still in parse; then all of them as Finish.
    void FinishWith(FetchedTexts&& batch, size_t firstRow, const Described& d, std::vector<PacketWriter>& writers,
                    std::vector<ColumnPlan>& plans) {
        Described own = d;
        std::vector<PacketWriter> last;
        ParseTexts(batch, firstRow, own, last);
        Finish(writers, plans);
        Append(std::move(last), own.plans, writers, plans);
    }

private:
    struct Batch {
        FetchedTexts texts;
        size_t firstRow = 0;
        Described d;  // its own copy: the parse widens the plans
        std::vector<PacketWriter> writers;
        std::optional<Exception> failure;
        WorkerPool::Background job;
    };

    void FinishOldest(std::vector<PacketWriter>& writers, std::vector<ColumnPlan>& plans) {
        std::unique_ptr<Batch> done = std::move(parsing_.front());
        parsing_.erase(parsing_.begin());
        done->job.Wait();
        if (done->failure) throw *done->failure;
        Append(std::move(done->writers), done->d.plans, writers, plans);
    }
    // A parsed batch's rows after those of writers, its widths taken into plans.
    static void Append(std::vector<PacketWriter>&& parsed, const std::vector<ColumnPlan>& parsedPlans,
                       std::vector<PacketWriter>& writers, std::vector<ColumnPlan>& plans) {
        ColumnPlan::TakeWidths(plans, parsedPlans);
        for (PacketWriter& w : parsed) writers.push_back(std::move(w));
    }

    size_t most_;
    std::vector<std::unique_ptr<Batch>> parsing_;  // oldest first (a few)
};

// A snapshot's name as pg_export_snapshot gives it ("00000003-0000001B-1"): nothing to quote.
bool IsSnapshotName(const std::string& name) {
    return !name.empty() && name.size() < 64 &&
           name.find_first_not_of("0123456789ABCDEFabcdef-") == std::string::npos;
}

}  // namespace

struct OdbcDatabase::CursorRead {
    std::string text;
    bool records = true;  // as record texts, as far as the text's columns' types allow
    std::vector<PacketWriter> writers;  // in order; the first one's columns are the packet's
    std::vector<ColumnPlan> plans;
    size_t rows = 0;
    std::optional<Exception> failure;
    std::vector<PacketColumn> columns;
    RowTextParser parser;

    // Every row parsed, a writer for the columns even where there is none.
    void Finish() {
        parser.Finish(writers, plans);
        if (writers.empty()) writers.emplace_back(columns);
    }
};

void OdbcDatabase::RunOwn(const std::string& sql) { Executed(sql); }

bool OdbcDatabase::ReadRowTexts(const std::string& statement, std::string_view sql, const PacketMemory& memory,
                                QueryResult& result) {
    // The columns and the rows in one round trip: two results of one execution.
    OdbcStatement stmt = Executed(PostgresRowText::ColumnsOf(statement) + ";" + PostgresRowText::RowsOf(statement));
    const SQLHSTMT raw = stmt.get();
    const std::function<void()> fail = [&] { Fail(SQL_HANDLE_STMT, raw); };
    Described described = Describe(raw, sql, fail);
    if (!RowTextsReadable(raw, described)) return false;
    if (!Succeeded(SQLMoreResults(raw))) fail();
    // Batches of a slice each, parsed while the driver hands over the next.
    std::vector<PacketWriter> parts;
    RowTextParser parser(kWholeReadBatchesInParse);
    const size_t rows = FetchRowTexts(
        raw, described, parts, 0, std::numeric_limits<size_t>::max(), fail,
        [&](FetchedTexts&& batch, size_t first, bool last) {
            if (last) parser.FinishWith(std::move(batch), first, described, parts, described.plans);
            else parser.Start(std::move(batch), first, described, parts, described.plans);
        },
        kRowsPerSlice);
    parser.Finish(parts, described.plans);
    if (parts.empty()) parts.emplace_back(described.columns);
    ColumnPlan::SetWidthsFromValues(described.plans, parts.front());
    result.rows = static_cast<long>(rows);
    PacketWriter::FinishJoinedInto(parts, memory(PacketWriter::JoinedSize(parts)));
    return true;
}

// A window of at most kLargeResultRows rows (the dialog's probe of the columns: FIRST 10) is no
// large result: its plan, whose round trip tells a large one, is not asked for.
bool OdbcDatabase::FewRows(const RequestPlan& plan) {
    if (!plan.window || plan.window->first.empty() || plan.window->first.size() > 9) return false;
    return std::stod(plan.window->first) <= kLargeResultRows;
}

// Where the text does not run inside another (its own error then comes from the text as written,
// in a transaction of its own), or a column's type is not read so, false: read value by value.
bool OdbcDatabase::ReadWindowRowTexts(const std::string& statement, std::string_view sql, const PacketMemory& memory,
                                      QueryResult& result) {
    try {
        return ReadRowTexts(statement, sql, memory, result);
    } catch (const Exception&) {
        if (limit_.Stopped() != RequestLimit::Stop::None || !dbc_) throw;
        BeginBurst();
        return false;
    }
}

std::vector<std::string> OdbcDatabase::FirstColumn(const std::string& sql) {
    OdbcStatement stmt = Executed(sql);
    const SQLHSTMT raw = stmt.get();
    return FirstColumnOf(raw);
}

// The plan's lines and, from the same round trip, whether the text's rows can be read as
// record texts. The semicolon on a line of its own: the text may end in a -- comment.
std::vector<std::string> OdbcDatabase::ExplainedWithColumns(const std::string& statement, std::string_view sql,
                                                            bool& rowTexts) {
    OdbcStatement stmt = Executed("EXPLAIN (VERBOSE) " + statement + "\n;" + PostgresRowText::ColumnsOf(statement));
    const SQLHSTMT raw = stmt.get();
    std::vector<std::string> plan = FirstColumnOf(raw);
    if (!Succeeded(SQLMoreResults(raw))) Fail(SQL_HANDLE_STMT, raw);
    const Described described = Describe(raw, sql, [&] { Fail(SQL_HANDLE_STMT, raw); });
    rowTexts = RowTextsReadable(raw, described);
    return plan;
}

std::vector<std::string> OdbcDatabase::FirstColumnOf(SQLHSTMT raw) {
    std::vector<std::string> values;
    std::vector<SQLWCHAR> wide(256);
    std::string utf8;
    for (;;) {
        SQLRETURN rc = SQLFetch(raw);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) Fail(SQL_HANDLE_STMT, raw);
        if (!ReadText(raw, 1, wide, utf8, [&] { Fail(SQL_HANDLE_STMT, raw); })) utf8.clear();
        values.push_back(utf8);
    }
    return values;
}

// In blocks of kCursorBlockRows: psqlODBC holds one block at a time, not the whole result. The
// rows come as their record texts (PostgresRowText) where every column's type is read so.
void OdbcDatabase::ReadThroughCursor(const std::string& text, std::string_view sql, const std::string& snapshot,
                                     CursorRead& read) {
    // A name of its own in the transaction: the cursor, once read to its end, is left to the
    // transaction's end (a CLOSE would be a round trip of its own).
    std::string cursor = "vandrel_part_" + std::to_string(++cursors_);
    // The snapshot first in its transaction, then the cursor and the description of its
    // columns, all in one round trip.
    // The semicolon on a line of its own: the text may end in a -- comment.
    std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " +
                          (read.records ? PostgresRowText::RowsOf(text) : text) + "\n;" + PostgresRowText::ColumnsOf(text);
    if (!snapshot.empty()) declare = "SET TRANSACTION SNAPSHOT '" + snapshot + "';" + declare;
    std::optional<Described> described;
    bool rowTexts = false;
    {
        OdbcStatement stmt = Executed(declare);
        const SQLHSTMT raw = stmt.get();
        const std::function<void()> fail = [&] { Fail(SQL_HANDLE_STMT, raw); };
        // The statements before the description give no columns.
        for (SQLSMALLINT columns = 0; Succeeded(SQLNumResultCols(raw, &columns)) && columns == 0;) {
            const SQLRETURN rc = SQLMoreResults(raw);
            if (rc == SQL_NO_DATA) throw Exception("The database gave no description of the text's columns");
            if (!Succeeded(rc)) fail();
        }
        described = Describe(raw, sql, fail);
        rowTexts = read.records && RowTextsReadable(raw, *described);
    }
    if (read.records && !rowTexts) {  // a column of another type: the driver reads the values one by one
        cursor = "vandrel_part_" + std::to_string(++cursors_);
        RunOwn("DECLARE " + cursor + " NO SCROLL CURSOR FOR " + text);
    }
    if (!rowTexts) read.writers.emplace_back(described->columns);
    read.plans = described->plans;
    read.columns = described->columns;
    const std::string fetch = "FETCH FORWARD " + std::to_string(kCursorBlockRows) + " FROM " + cursor;
    const BatchSink parseAhead = [&](FetchedTexts&& batch, size_t firstRow, bool) {
        read.parser.Start(std::move(batch), firstRow, *described, read.writers, read.plans);
    };
    for (;;) {
        OdbcStatement stmt = Executed(fetch);
        const SQLHSTMT raw = stmt.get();
        const std::function<void()> fail = [&] { Fail(SQL_HANDLE_STMT, raw); };
        const size_t rows =
            rowTexts ? FetchRowTexts(raw, *described, read.writers, read.rows, kCursorBlockRows, fail, parseAhead)
                     : FetchInto(raw, *described, read.writers.back(), kCursorBlockRows, fail);
        read.rows += rows;
        if (rows < kCursorBlockRows) break;
    }
    // The last batch's parse goes on while this connection begins its next piece (Finish);
    // rows read one by one widened the description's plans.
    if (!rowTexts) read.plans = described->plans;
    ColumnPlan::TakeWidths(read.plans, described->plans);
}

struct OdbcDatabase::PartWork {
    OdbcDatabase* part;
    PartsRunning* running;
    std::string snapshot;
    std::string_view sql;
};

// Pieces read on the parts' connections, each on a thread of its own, and on the request's own:
// each connection takes the next piece none has taken yet as it comes free, so one that logs in
// later, or reads the list first, takes fewer.
struct OdbcDatabase::PartsRunning {
    std::vector<CursorRead> reads;
    std::vector<PartWork> work;
    std::vector<UniqueHandle> threads;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};  // a piece failed: the others are not begun

    // The next piece to read, or nothing when every one is taken (or one failed).
    CursorRead* Take() {
        if (failed.load()) return nullptr;
        const size_t i = next.fetch_add(1);
        return i < reads.size() ? &reads[i] : nullptr;
    }
    void Join() {
        for (const UniqueHandle& t : threads) ::WaitForSingleObject(t.get(), INFINITE);
        threads.clear();
    }
    // Left running (the request failed): stopped and joined, their result goes nowhere.
    ~PartsRunning() {
        if (threads.empty()) return;
        failed = true;
        for (PartWork& w : work) w.part->Stop(RequestLimit::Stop::Cancelled);
        Join();
    }
};

DWORD WINAPI OdbcDatabase::ReadPart(void* context) {
    PartWork& w = *static_cast<PartWork*>(context);
    OdbcDatabase& part = *w.part;
    // A connection that cannot be made (the database's max_connections reached) takes no piece:
    // the others read them.
    if (!part.dbc_) {
        try {
            part.Connect();
        } catch (const Exception&) {
            return 0;
        }
    }
    part.limit_.Begin();
    part.transactionBegins_ = true;
    // The snapshot first in the connection's transaction; its later pieces read in the same one.
    bool first = true;
    while (CursorRead* read = w.running->Take()) {
        try {
            part.ReadThroughCursor(read->text, w.sql, first ? w.snapshot : std::string(), *read);
        } catch (const Exception& e) {
            read->failure = e;
            w.running->failed = true;
            break;
        }
        first = false;
    }
    if (part.dbc_) SQLEndTran(SQL_HANDLE_DBC, part.dbc_.get(), SQL_ROLLBACK);
    return 0;
}

void OdbcDatabase::ReadPieces(PartsRunning& running, std::string_view sql) {
    while (CursorRead* read = running.Take()) {
        try {
            ReadThroughCursor(read->text, sql, std::string(), *read);
        } catch (const Exception& e) {
            read->failure = e;
            running.failed = true;
            throw;
        }
    }
}

bool OdbcDatabase::ReadLarge(const std::string& statement, std::string_view sql, const PacketMemory& memory,
                             QueryResult& result, bool& rowTexts) {
    rowTexts = false;
    std::optional<PostgresScan> scan;
    try {
        scan = PostgresScanSplit::ScanOf(ExplainedWithColumns(statement, sql, rowTexts));
    } catch (const Exception&) {
        // The text's own error comes from the text itself, in a transaction of its own.
        if (limit_.Stopped() != RequestLimit::Stop::None || !dbc_) throw;
        BeginBurst();
        return false;
    }
    if (!scan || scan->rows < kLargeResultRows) return false;
    const std::optional<std::string> named = PostgresScanSplit::NamedTable(statement);
    if (!named) return false;
    // The table's blocks now (the last part reads to its end, whatever came since) and the
    // name of the transaction's snapshot, for the parts to take up: "BLOCKS SNAPSHOT"; nothing
    // when the text names another relation than the one scanned (a view of it).
    const std::string scanned = "to_regclass(" + StringLiteral(scan->table) + ")";
    const std::vector<std::string> table = FirstColumn(
        "SELECT (CASE WHEN to_regclass(" + StringLiteral(*named) + ") = " + scanned + " THEN pg_relation_size(" +
        scanned + ") / current_setting('block_size')::bigint END) || ' ' || pg_export_snapshot()");
    const size_t blank = table.size() == 1 ? table[0].find(' ') : std::string::npos;
    if (blank == std::string::npos) return false;
    const std::string snapshot = table[0].substr(blank + 1);
    if (!IsSnapshotName(snapshot)) return false;
    const uint64_t blocks = std::strtoull(table[0].c_str(), nullptr, 10);
    const size_t count = std::max<size_t>(
        1, std::min<size_t>(limit_.Limits().readConnections, static_cast<size_t>(blocks / 64)));
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        std::optional<std::string> text = PostgresScanSplit::PartText(
            statement, blocks * i / count, i + 1 == count ? 0 : blocks * (i + 1) / count);
        if (!text) return false;
        texts.push_back(count == 1 ? statement : *text);
    }
    ReadInParts(texts, count, snapshot, rowTexts, sql, memory, result);
    return true;
}

bool OdbcDatabase::ReadMembersInParts(const RequestPlan& plan, const std::string& statement, std::string_view sql,
                                      const PacketMemory& memory, QueryResult& result) {
    const PostgresPrefixIndex index = PrefixIndexOf(plan.members.table, plan.members.field);
    // A group the statistics put below a part's rows, or whose read a login would not pay for,
    // is read whole without asking (most are).
    if (!index.statistics) return false;
    const double estimate = index.statistics->RowsStartingWith(plan.members.key);
    const size_t connections = MemberPartsWorth(estimate, limit_.Limits().readConnections);
    if (connections < 2) return false;
    std::string snapshot;
    const std::optional<MemberCuts> cut = CountAndCut(plan, index, MemberPieces(estimate, connections), &snapshot);
    // Counted, the group may be smaller than its statistics said.
    if (!cut || MemberPartsWorth(cut->rows, connections) < connections) return false;
    ReadInParts(cut->pieces, connections, snapshot, !valueByValue_.count(plan.members.table), sql, memory, result);
    return true;
}

std::optional<OdbcDatabase::MemberCuts> OdbcDatabase::CountAndCut(const RequestPlan& members,
                                                                   const PostgresPrefixIndex& index, size_t pieces,
                                                                   std::string* snapshot) {
    // Pieces of at least kMemberPartRows rows where there is one a connection, half that where
    // there are two.
    const long leastRows = static_cast<long>(pieces > limit_.Limits().readConnections ? kMemberPartRows / 2 : kMemberPartRows);
    const std::optional<std::string> cutsSql = PostgresPlanner::MemberCutsSql(members, index, pieces, leastRows);
    if (!cutsSql) return std::nullopt;
    // A failure: read otherwise.
    const std::optional<std::vector<std::string>> row =
        FirstRow("SELECT " + std::string(snapshot ? "pg_export_snapshot()" : "''") + ", q.* FROM (" + *cutsSql + ") q");
    if (!row || row->size() != 3 || (snapshot && !IsSnapshotName((*row)[0]))) return std::nullopt;
    const std::optional<std::vector<std::string>> cuts = PostgresColumnStatistics::ArrayElements((*row)[2]);
    if (!cuts) return std::nullopt;
    MemberCuts cut{std::strtod((*row)[1].c_str(), nullptr), PostgresPlanner::MemberParts(members, index, *cuts)};
    if (cut.pieces.size() < 2) return std::nullopt;
    if (snapshot) *snapshot = (*row)[0];
    return cut;
}

size_t OdbcDatabase::MemberPieces(double rows, size_t connections) const {
    const double shareMs = rows * memberUsPerRow_ / 1000 / static_cast<double>(connections);
    const double tripMs = connectMs_ / 8;
    return 2 * tripMs < shareMs / 10 ? 2 * connections : connections;
}

size_t OdbcDatabase::MemberPartsWorth(double rows, size_t most) const {
    if (most < 2 || rows < kMemberPartRows) return 1;
    size_t open = 0;
    for (const std::unique_ptr<OdbcDatabase>& part : parts_) open += part->dbc_ ? 1 : 0;
    const double wholeMs = rows * memberUsPerRow_ / 1000, tripsMs = 5 * connectMs_ / 8;
    if (connectMs_ + tripsMs < wholeMs / 3) return most;
    if (open > 0 && tripsMs < wholeMs / 3) return std::min(most, open + 1);
    return 1;
}

void OdbcDatabase::StartParts(PartsRunning& running, size_t connections, const std::string& snapshot,
                              std::string_view sql) {
    {
        CriticalSection::Guard guard(running_);
        while (parts_.size() < connections) parts_.push_back(std::make_unique<OdbcDatabase>(connectionString_));
    }
    running.work.reserve(connections);
    for (size_t i = 0; i < connections; ++i) running.work.push_back({parts_[i].get(), &running, snapshot, sql});
    running.threads.reserve(connections);
    for (PartWork& w : running.work) {
        w.part->SetLimits(limit_.Limits());
        UniqueHandle thread(::CreateThread(nullptr, 0, ReadPart, &w, 0, nullptr));
        if (thread) running.threads.push_back(std::move(thread));
    }
}

long OdbcDatabase::JoinedInto(std::vector<CursorRead>& reads, const PacketMemory& memory) {
    std::vector<PacketWriter> writers;
    long rows = 0;
    for (CursorRead& r : reads) {
        ColumnPlan::TakeWidths(reads[0].plans, r.plans);
        rows += static_cast<long>(r.rows);
    }
    ColumnPlan::SetWidthsFromValues(reads[0].plans, reads[0].writers.front());
    for (CursorRead& r : reads)
        for (PacketWriter& w : r.writers) writers.push_back(std::move(w));
    reads.clear();
    PacketWriter::FinishJoinedInto(writers, memory(PacketWriter::JoinedSize(writers)));
    return rows;
}

void OdbcDatabase::ReadInParts(const std::vector<std::string>& texts, size_t connections, const std::string& snapshot,
                               bool records, std::string_view sql, const PacketMemory& memory, QueryResult& result) {
    PartsRunning running;
    running.reads.resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        running.reads[i].text = texts[i];
        running.reads[i].records = records;
    }
    StartParts(running, std::min(texts.size(), connections) - 1, snapshot, sql);
    ReadPieces(running, sql);
    running.Join();
    partsLastUse_ = ::GetTickCount();
    for (const CursorRead& r : running.reads)
        if (r.failure) throw *r.failure;
    for (CursorRead& r : running.reads) r.Finish();
    result.rows += JoinedInto(running.reads, memory);
}

struct OdbcDatabase::FirstMembersAhead {
    RequestPlan members;
    std::string sql;  // the members' text as the client sends it, for the columns' names
    uint64_t burst = 0;
    PartsRunning running;
};

void OdbcDatabase::StartFirstMembers(const RequestPlan& groups, FirstMembersAhead& ahead) {
    // This connection reads the list first: the pieces begin on two connections besides it.
    const size_t besides = limit_.Limits().readConnections - 1;
    const DialogTexts::GroupText& g = groups.group;
    if (besides < 2) return;
    // A field not looked up yet (the list's round trip would bring it) is looked up first only
    // where the least group worth reading in pieces pays for the pieces' logins.
    if (!prefixIndexes_.count(std::make_pair(g.table, g.field)) && MemberPartsWorth(2 * kMemberPartRows, besides) < 2)
        return;
    const PostgresPrefixIndex index = PrefixIndexOf(g.table, g.field);
    const std::optional<std::string> keySql = PostgresPlanner::FirstKeySql(groups, index);
    if (!keySql || !index.statistics) return;
    const std::optional<std::string> least = index.statistics->LeastPrefix(g.length);
    if (!least) return;
    const double estimate = index.statistics->RowsStartingWith(*least);
    const size_t parts = MemberPartsWorth(estimate, besides);
    if (parts < 2) return;
    const std::optional<std::vector<std::string>> first =
        FirstRow("SELECT pg_export_snapshot(), q.k, (q.k IS NULL)::int FROM (SELECT (" + *keySql + ") AS k) q");
    if (!first || first->size() != 3 || (*first)[2] != "0" || !IsSnapshotName((*first)[0])) return;
    const uint64_t burst = snapshot_;
    const RequestPlan members = RequestPlan::MembersOf(g, (*first)[1]);
    const std::optional<MemberCuts> cut = CountAndCut(members, index, MemberPieces(estimate, parts + 1), nullptr);
    // Counted, the group may be smaller than its statistics said, or larger than is worth keeping.
    if (!cut || snapshot_ != burst || cut->rows > kMostMembersAhead || MemberPartsWorth(cut->rows, besides) < 2) return;
    ahead.members = members;
    ahead.sql = members.Statement(kAllRows);
    ahead.burst = burst;
    ahead.running.reads.resize(cut->pieces.size());
    for (size_t i = 0; i < cut->pieces.size(); ++i) {
        ahead.running.reads[i].text = cut->pieces[i];
        ahead.running.reads[i].records = !valueByValue_.count(g.table);
    }
    StartParts(ahead.running, parts, (*first)[0], ahead.sql);
}

std::optional<FollowingResult> OdbcDatabase::FinishFirstMembers(FirstMembersAhead& ahead) {
    if (ahead.running.work.empty()) return std::nullopt;
    // The list read, this connection takes the pieces not begun yet.
    try {
        ReadPieces(ahead.running, ahead.sql);
    } catch (const Exception&) {
        // The list stands; the members are read when asked for, in the next burst (the failure
        // ended this one), unless the request itself was stopped.
        if (limit_.Stopped() != RequestLimit::Stop::None) throw;
    }
    ahead.running.Join();
    partsLastUse_ = ::GetTickCount();
    try {
        for (CursorRead& r : ahead.running.reads) {
            if (r.failure) return std::nullopt;  // the request itself meets it, if it comes
            r.Finish();
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
    // Read in the list's snapshot only.
    if (snapshot_ != ahead.burst || !burstOpen_) return std::nullopt;
    FollowingResult following;
    following.text = ahead.members.text;
    following.count = ahead.members.count;
    following.rows = JoinedInto(ahead.running.reads, [&](size_t size) {
        following.packet.resize(size);
        return following.packet.data();
    });
    return following;
}

bool OdbcDatabase::Park() {
    idleTimer_.reset();  // waits for a tick that is running; BeginBurst makes it again
    std::vector<std::unique_ptr<OdbcDatabase>> parts;
    CriticalSection::Guard hold(connection_);
    {
        CriticalSection::Guard guard(running_);
        parts.swap(parts_);
    }
    EndBurst();
    return dbc_ && limit_.Stopped() == RequestLimit::Stop::None;
}

QueryResult OdbcDatabase::Run(const RequestPlan& plan, const PacketMemory& memory) {
    const bool reused = std::exchange(reused_, false);
    try {
        return RunOnce(plan, memory);
    } catch (const Exception&) {
        if (limit_.Stopped() != RequestLimit::Stop::None) throw;
        // Ended by the database while it waited (Fail has let the connection go): once more, on
        // a new one.
        const bool ended = reused && !dbc_;
        // The failed round trip read the catalogue's version too: where the session can no
        // longer read it (its table dropped, the right taken), once more without it. Any other
        // failure is the request's own.
        const bool versionGone = versionReadFailed_ && dbc_ && !StillVersioned();
        if (!ended && !versionGone) throw;
    }
    return RunOnce(plan, memory);
}

QueryResult OdbcDatabase::RunOnce(const RequestPlan& plan, const PacketMemory& memory) {
    limit_.Begin();
    versionReadFailed_ = false;  // of this request's round trips only
    const std::string sql = plan.Statement(kAllRows);
    StatementText(sql);  // refused before anything is sent
    CriticalSection::Guard hold(connection_);
    struct Used {
        DWORD& at;
        ~Used() { at = ::GetTickCount(); }
    } used{lastUse_};
    QueryResult result = RunConnected(plan, sql, memory);
    // Read in the burst's snapshot, as its version was: under the same hold.
    if (PostgresCatalogueVersion::ReadsTheCatalogueAlone(plan)) result.catalogueVersion = BurstCatalogueVersion();
    return result;
}

QueryResult OdbcDatabase::RunConnected(const RequestPlan& plan, const std::string& sql, const PacketMemory& memory) {
    const long maxRows = plan.count;
    if (!dbc_ && aheadFailure_) {
        // The connection failed as the object was made, a moment ago: not tried twice in a row.
        const Exception failure = *aheadFailure_;
        aheadFailure_.reset();
        throw failure;
    }
    aheadFailure_.reset();
    if (!dbc_) Connect();
    BeginBurst();
    const std::string planned = Planned(plan, sql);
    QueryResult result;
    if (postgres_ && maxRows < 0 && plan.kind == RequestPlan::Kind::Probe && FewRows(plan)) {
        if (ReadWindowRowTexts(OneStatement(planned), sql, memory, result)) return result;
    } else if (postgres_ && maxRows < 0 && !plan.IsDialogText()) {
        bool rowTexts = false;
        if (ReadLarge(OneStatement(planned), sql, memory, result, rowTexts)) return result;
        if (rowTexts && ReadRowTexts(OneStatement(planned), sql, memory, result)) return result;
    }
    if (postgres_ && maxRows < 0 && plan.kind == RequestPlan::Kind::Members &&
        ReadMembersInParts(plan, OneStatement(planned), sql, memory, result))
        return result;
    if (postgres_ && maxRows < 0 && plan.kind == RequestPlan::Kind::Members && !valueByValue_.count(plan.members.table)) {
        const Stopwatch watch;
        if (ReadRowTexts(OneStatement(planned), sql, memory, result)) {
            if (result.rows >= 1000) memberUsPerRow_ = watch.Milliseconds() * 1000 / static_cast<double>(result.rows);
            return result;
        }
        valueByValue_.insert(plan.members.table);
    }

    OdbcStatement stmt = AllocateOdbcHandle<SQL_HANDLE_STMT>(dbc_.get());

    if (!stmt) Fail(SQL_HANDLE_DBC, dbc_.get());

    const SQLHSTMT raw = stmt.get();
    if (maxRows > 0) SQLSetStmtAttrW(raw, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(maxRows), 0);
    std::wstring text = StatementText(planned);
    FirstMembersAhead ahead;
    if (postgres_ && maxRows < 0 && plan.kind == RequestPlan::Kind::GroupList) StartFirstMembers(plan, ahead);
    // A group list of a field not looked up yet brings the look-up its members' plan needs (the
    // dialog's next request) in its own round trip, ahead of it.
    const auto field = std::make_pair(plan.group.table, plan.group.field);
    const bool lookUp = postgres_ && plan.kind == RequestPlan::Kind::GroupList && !prefixIndexes_.count(field);
    if (lookUp) text = WideFromUtf8(PrefixIndexSql(field.first, field.second) + ";\n") + text;
    Execute(raw, text);
    const std::function<void()> fail = [&] { Fail(SQL_HANDLE_STMT, raw); };
    if (lookUp) {
        prefixIndexes_[field] = PrefixIndexFrom(FirstRowOf(raw));
        if (!Succeeded(SQLMoreResults(raw))) fail();
    }
    Described described = Describe(raw, sql, fail);
    PacketWriter writer(described.columns);
    const size_t limit = maxRows < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(maxRows);
    const size_t rows = FetchInto(raw, described, writer, limit, fail);
    ColumnPlan::SetWidthsFromValues(described.plans, writer);
    result.rows = static_cast<long>(rows);
    writer.FinishInto(memory(writer.EncodedSize()));
    result.following = FinishFirstMembers(ahead);
    return result;
}
