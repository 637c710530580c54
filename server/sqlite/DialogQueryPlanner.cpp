#include "server/sqlite/DialogQueryPlanner.h"

#include <sqlite3.h>

#include "protocol/DialogTexts.h"
#include "server/sql/SqlText.h"
#include "server/sqlite/SqliteStatement.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

using DialogTexts::GroupText;
using DialogTexts::MemberText;
using DialogTexts::kLongestPrefix;
using PrefixIndex = DialogQueryPlanner::PrefixIndex;

std::string MemberFilter(const MemberText& m) { return "SUBSTR(" + m.field + ",1," + m.lengthText + ")=" + m.keySql; }

// Characters as SQLite's SUBSTR counts them: a lead byte and the continuation bytes after it.
long Utf8Characters(std::string_view text) {
    long n = 0;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i++]);
        if (c >= 0xC0)
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return n;
}

// The least byte string above every string that starts with key, as an SQL text value; empty
// when there is none (a key of 0xFF bytes only, which UTF-8 text never holds).
std::string SuccessorSql(std::string key) {
    while (!key.empty() && static_cast<unsigned char>(key.back()) == 0xFF) key.pop_back();
    if (key.empty()) return {};
    key.back() = static_cast<char>(static_cast<unsigned char>(key.back()) + 1);
    static const char digits[] = "0123456789ABCDEF";
    std::string sql = "CAST(X'";
    for (char c : key) {
        unsigned char b = static_cast<unsigned char>(c);
        sql += digits[b >> 4];
        sql += digits[b & 15];
    }
    return sql + "' AS TEXT)";
}

// The condition a member text is answered with: a key range of the field, and for a key of n
// characters the original comparison as a filter.
std::string MemberCondition(const MemberText& m) {
    const std::string& f = m.field;
    // Only the value itself is cut to a key shorter than n.
    if (Utf8Characters(m.key) < m.length) return f + " = " + m.keySql;
    std::string where = f + " >= " + m.keySql;
    std::string successor = SuccessorSql(m.key);
    if (!successor.empty()) where += " AND " + f + " < " + successor;
    return where + " AND " + MemberFilter(m);
}

std::string MemberRangeText(const MemberText& m) {
    return "SELECT * FROM " + m.table + " WHERE " + MemberCondition(m) + " ORDER BY " + m.field;
}

// The skip-scan of a group text over the groups whose keys lie from `from` (an SQL value, taken in)
// to below `below` (an SQL value; X'' for every text), with the null group first and the blob
// groups last where asked for. Over '' to X'' with both it is the whole group list.
std::string GroupSkipScan(const GroupText& g, const PrefixIndex& index, const std::string& from = "''",
                          const std::string& below = "X''", bool withNull = true, bool withBlobs = true) {
    const std::string t = g.table + " INDEXED BY " + QuotedIdentifier(index.name);
    const std::string& f = g.field;
    const std::string n = std::to_string(g.length);
    const std::string prefix = "SUBSTR(" + f + ",1," + n + ")";
    // Text values lie between '' and the least blob X''; the first value at or after a bound:
    auto firstPrefixFrom = [&](const std::string& condition) {
        return "(SELECT " + prefix + " FROM " + t + " WHERE " + condition + " AND " + f + " < " + below + " ORDER BY " +
               f + " LIMIT 1)";
    };
    // The groups found so far, named so that no table or column of the text can be meant: the
    // dialog's names are bare words, these hold a space, and every use is qualified.
    const std::string groups = "\"prefix groups\"";
    const std::string k = groups + ".\"group key\"";
    const std::string pastGroup = k + " || CAST(X'FF' AS TEXT)";  // above every text that starts with k
    // A key shorter than n is a whole value: its group is that value alone.
    const std::string shortKey = "length(" + k + ") < " + n;
    std::string sql = "WITH RECURSIVE " + groups + "(\"group key\") AS (SELECT " + firstPrefixFrom(f + " >= " + from) +
                      " UNION ALL SELECT CASE WHEN " + shortKey + " THEN " + firstPrefixFrom(f + " > " + k) + " ELSE " +
                      firstPrefixFrom(f + " >= " + pastGroup) + " END FROM " + groups + " WHERE " + k + " IS NOT NULL) ";
    // The null group first, as ORDER BY 1 puts it (a NOT NULL column has none),
    if (withNull && !index.notNull)
        sql += "SELECT NULL AS ID, c AS \"COUNT(*)\" FROM (SELECT COUNT(*) AS c FROM " + t + " WHERE " + f +
               " IS NULL) WHERE c > 0 UNION ALL ";
    // then the text groups in key order,
    sql += "SELECT " + k + " AS ID, CASE WHEN " + shortKey + " THEN (SELECT COUNT(*) FROM " + t + " WHERE " + f +
           " = " + k + ") ELSE (SELECT COUNT(*) FROM " + t + " WHERE " + f + " >= " + k + " AND " + f + " < " +
           pastGroup + ") END AS \"COUNT(*)\" FROM " + groups + " WHERE " + k + " IS NOT NULL";
    // then blobs, grouped as written (a text column holds none unless they were written as blobs).
    if (withBlobs) sql += " UNION ALL SELECT " + prefix + ", COUNT(*) FROM " + t + " WHERE " + f + " >= X'' GROUP BY " + prefix;
    return sql;
}

std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Text affinity by SQLite's rules for a declared type: no INT, and CHAR, CLOB or TEXT.
bool HasTextAffinity(const char* declared) {
    std::string d = declared ? declared : "";
    for (char& c : d) c = Upper(c);
    if (d.find("INT") != std::string::npos) return false;
    return d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
           d.find("TEXT") != std::string::npos;
}

// An index that answers prefix ranges of field in table: given when the database's text is
// UTF-8 (byte order is character order only there), field is a column of table with text
// affinity and binary collation, and an index that holds every row has it, in binary order, as
// its first column (the narrowest such index).
std::optional<PrefixIndex> PrefixIndexOf(sqlite3* db, const std::string& table, const std::string& field) {
    SqliteStatement encoding = SqliteStatement::Prepare(db, "PRAGMA encoding");
    if (!encoding || sqlite3_step(encoding.get()) != SQLITE_ROW || Text(encoding.get(), 0) != "UTF-8") return std::nullopt;

    const char* declared = nullptr;
    const char* collation = nullptr;
    int notNull = 0;
    if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), field.c_str(), &declared, &collation, &notNull,
                                      nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;  // no such table or column, or a view
    if (!HasTextAffinity(declared) || !collation || !SameWord(collation, "BINARY")) return std::nullopt;

    static const char kLeadingIndex[] =
        "SELECT l.name FROM pragma_table_xinfo(?1) AS c, pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
        "WHERE c.name = ?2 COLLATE NOCASE AND l.partial = 0 AND x.seqno = 0 AND x.cid = c.cid "
        "AND x.coll = 'BINARY' COLLATE NOCASE "
        "ORDER BY (SELECT COUNT(*) FROM pragma_index_info(l.name)) LIMIT 1";
    SqliteStatement index = SqliteStatement::Prepare(db, kLeadingIndex);
    if (!index) return std::nullopt;
    sqlite3_bind_text(index.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sqlite3_bind_text(index.get(), 2, field.data(), static_cast<int>(field.size()), SQLITE_STATIC);
    if (sqlite3_step(index.get()) != SQLITE_ROW) return std::nullopt;
    return PrefixIndex{Text(index.get(), 0), notNull != 0};
}

// The main database's schema cookie, which every change of its schema advances; -1 when it
// cannot be read.
int64_t SchemaVersion(sqlite3* db) {
    SqliteStatement version = SqliteStatement::Prepare(db, "PRAGMA main.schema_version");
    return version && sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int64(version.get(), 0) : -1;
}

// True when the first rows of the index in key order hold at least minRowsPerGroup rows per
// distinct prefix. A skip-scan pays two seeks a group; where most groups hold a row or two,
// the sorting SQLite does for the text as written is cheaper.
bool GroupsAreLarge(sqlite3* db, const GroupText& g, const PrefixIndex& index, int minRowsPerGroup) {
    if (minRowsPerGroup <= 1) return true;
    const std::string& f = g.field;
    std::string sample = "SELECT SUBSTR(" + f + ",1," + std::to_string(g.length) + ") FROM " + g.table +
                         " INDEXED BY " + QuotedIdentifier(index.name) + " WHERE " + f + " >= '' AND " + f + " < X'' ORDER BY " +
                         f + " LIMIT 4096";
    SqliteStatement rows = SqliteStatement::Prepare(db, sample);
    if (!rows) return false;
    long seen = 0, groups = 0;
    std::string previous;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
        std::string_view key(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(rows.get(), 0)));
        if (seen == 0 || key != previous) {
            ++groups;
            previous.assign(key);
        }
        ++seen;
    }
    return groups * minRowsPerGroup <= seen;
}

}  // namespace

std::optional<PrefixIndex> DialogQueryPlanner::IndexFor(const std::string& table, const std::string& field) const {
    if (!keepIndexes_) return PrefixIndexOf(db_, table, field);
    // The look-up reads the schema through several pragmas, more than a small request costs
    // itself; what it finds holds while the schema cookie stays as it was.
    const int64_t version = SchemaVersion(db_);
    if (version < 0 || version != schemaVersion_) {
        indexes_.clear();
        schemaVersion_ = version;
    }
    if (version < 0) return PrefixIndexOf(db_, table, field);
    auto key = std::make_pair(table, field);
    auto found = indexes_.find(key);
    if (found == indexes_.end()) found = indexes_.emplace(std::move(key), PrefixIndexOf(db_, table, field)).first;
    return found->second;
}

void DialogQueryPlanner::SchemaMayVary() {
    keepIndexes_ = false;
    indexes_.clear();
}

bool DialogQueryPlanner::IsKeyword(std::string_view word) {
    return sqlite3_keyword_check(word.data(), static_cast<int>(word.size())) != 0;
}

std::optional<KeyRange> DialogQueryPlanner::MemberRangeOf(const MemberText& m) const {
    if (m.length < 1 || m.length > kLongestPrefix || Utf8Characters(m.key) != m.length || !IndexFor(m.table, m.field))
        return std::nullopt;
    return KeyRange{m.table, m.field, MemberCondition(m), MemberFilter(m)};
}

std::optional<RequestPlan> DialogQueryPlanner::FirstMembers(const GroupText& group) const {
    std::optional<GroupScan> g = GroupScanOf(group);
    if (!g) return std::nullopt;
    // The least value in the index's order: null first, then texts, then blobs.
    const std::string first = "SELECT typeof(" + g->field + "), SUBSTR(" + g->field + ",1," + std::to_string(g->length) +
                              ") FROM " + g->table + " INDEXED BY " + QuotedIdentifier(g->index.name) + " ORDER BY " +
                              g->field + " LIMIT 1";
    SqliteStatement least = SqliteStatement::Prepare(db_, first);
    if (!least || sqlite3_step(least.get()) != SQLITE_ROW || Text(least.get(), 0) != "text") return std::nullopt;
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(least.get(), 1));
    // As the dialog writes it: the table, the field and the length as the group text has them.
    return RequestPlan::MembersOf(group, std::string(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(least.get(), 1))));
}

std::optional<std::string> DialogQueryPlanner::Plan(const RequestPlan& plan) const {
    if (plan.kind == RequestPlan::Kind::Members) {
        const MemberText& m = plan.members;
        if (m.length >= 1 && m.length <= kLongestPrefix && Utf8Characters(m.key) <= m.length &&
            IndexFor(m.table, m.field))
            return MemberRangeText(m);
        return std::nullopt;
    }
    if (plan.kind == RequestPlan::Kind::GroupList) {
        const GroupText& g = plan.group;
        if (g.length < 1 || g.length > kLongestPrefix) return std::nullopt;
        std::optional<PrefixIndex> index = IndexFor(g.table, g.field);
        if (index && GroupsAreLarge(db_, g, *index, minRowsPerGroup_)) return GroupSkipScan(g, *index);
    }
    return std::nullopt;
}

std::optional<DialogQueryPlanner::GroupScan> DialogQueryPlanner::GroupScanOf(const GroupText& g) const {
    if (g.length < 1 || g.length > kLongestPrefix) return std::nullopt;
    std::optional<PrefixIndex> index = IndexFor(g.table, g.field);
    if (!index) return std::nullopt;
    return GroupScan{g.table, g.field, g.lengthText, g.length, *index};
}

std::string DialogQueryPlanner::GroupKey(const GroupScan& scan) {
    return "SUBSTR(" + scan.field + ",1," + std::to_string(scan.length) + ")";
}

std::string DialogQueryPlanner::GroupPartText(const GroupScan& scan, bool first, bool last) {
    const GroupText g{scan.table, scan.field, scan.lengthText, scan.length};
    return GroupSkipScan(g, scan.index, "?1", last ? "X''" : "?2", first, last);
}
