#pragma once
// Answers the dialog's prefix texts from an index. The dialog groups and selects by
// SUBSTR(field,1,n), which no index on the field serves as written: the member query scans the
// whole table and the group query sorts it into a temporary tree. For the exact texts the
// dialog builds, the planner gives an equivalent text that seeks in an index of the field:
//
//   member  SELECT * FROM T WHERE SUBSTR(F,1,n)='key' ORDER BY F
//           a key of n characters: F >= 'key' AND F < (key with its last byte raised), with the
//           original comparison kept as a filter; a shorter key: F = 'key'
//   group   SELECT SUBSTR(F,1,n) AS ID,COUNT(*) FROM T GROUP BY SUBSTR(F,1,n)[ ORDER BY 1| Order by 1]
//           a skip-scan: each distinct prefix found by one seek past the previous one, its count
//           by a count of its key range; the groups come in ascending key order (null first,
//           then texts, then blobs), which is the order ORDER BY 1 asks for
//
// A group text is answered so only while the groups hold several rows each (judged from the
// first rows of the index): for a prefix nearly as long as the values, one sort of the table, as
// SQLite does for the text as written, costs less than two seeks per group.
//
// Only where it is equivalent: the database's text is UTF-8, F is a column of T with text
// affinity and binary collation, and an index (not partial) of T has F with binary collation as
// its first column; n is a whole number of 1 or more. Any other text, or a text whose table or
// field do not meet this, is not recognised and runs unchanged.
//
// The answers equal SQLite's for well-formed UTF-8 text without NUL characters, the text SQLite
// itself works with (its SUBSTR counts characters by UTF-8 lead bytes and stops at a NUL).
// Platform-free: builds natively too, for tests against the system's SQLite.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/DialogTexts.h"
#include "server/request/RequestPlan.h"
#include "server/sqlite/KeyRange.h"

struct sqlite3;

class DialogQueryPlanner {
public:
    // minRowsPerGroup: the least average group size a group text is skip-scanned for (1 or
    // less: always).
    explicit DialogQueryPlanner(sqlite3* db, int minRowsPerGroup = 4) : db_(db), minRowsPerGroup_(minRowsPerGroup) {}

    // The equivalent text for one of the dialog's prefix texts, or nothing when the plan is not
    // one of them or no index serves it.
    std::optional<std::string> Plan(const RequestPlan& plan) const;

    // A member text whose key has n characters, as its planned text reads it: a key range of the
    // field, the original comparison its filter. Nothing for a key of another length, or one
    // Plan leaves as written.
    std::optional<KeyRange> MemberRangeOf(const DialogTexts::MemberText& members) const;

    // The member text the dialog sends after a group text, for the group its list begins with:
    // the table, the field and the length as the group text writes them, and that group's key.
    // Nothing when no index serves its field, or the list begins with the null group or a
    // blob's, or holds no group.
    std::optional<RequestPlan> FirstMembers(const DialogTexts::GroupText& group) const;

    // SQLite's keywords, which name no table or field of the dialog's texts.
    static bool IsKeyword(std::string_view word);

    // The index a prefix text is answered from.
    struct PrefixIndex {
        std::string name;
        bool notNull = false;  // the field is declared NOT NULL
    };
    struct GroupScan {
        std::string table, field, lengthText;  // the length as the text writes it
        long length = 0;
        PrefixIndex index;
    };

    // A group text that Plan answers with a skip-scan, read in parts: each part is the skip-scan
    // over the groups whose keys lie in a range of the field's values. A group's rows lie
    // between its key and the next group's key, so a range from one group's key to another's
    // holds whole groups, and the parts' rows taken in key order are the whole list's.
    // The group text's table, field, length and index; nothing when no index serves its field
    // (whether Plan skip-scans it is the caller's to know).
    std::optional<GroupScan> GroupScanOf(const DialogTexts::GroupText& group) const;
    // The key of the group a row belongs to, as SQL over the table's row: a value of n
    // characters or more gives its first n, a shorter one itself. It is the least value of its
    // group, so a part may begin at it.
    static std::string GroupKey(const GroupScan& scan);
    // The skip-scan over the groups from ?1 (a group's key, taken in) to below ?2 (another
    // group's key); the first part also gives the null group, and the last part reads to the end
    // of the texts (no ?2) and gives the blob groups after them. Its columns are the planned
    // text's.
    static std::string GroupPartText(const GroupScan& scan, bool first, bool last);

    // Which index serves a table's field is looked up once and kept while the main database's
    // schema cookie stays as it was. A connection that ran anything but read-only queries (an
    // ATTACH, a temporary table, which may shadow the table without that cookie changing) calls
    // this: from then on every text looks its index up afresh.
    void SchemaMayVary();

private:
    std::optional<PrefixIndex> IndexFor(const std::string& table, const std::string& field) const;

    sqlite3* db_;
    int minRowsPerGroup_;
    bool keepIndexes_ = true;
    mutable int64_t schemaVersion_ = -1;
    mutable std::map<std::pair<std::string, std::string>, std::optional<PrefixIndex>> indexes_;
};
