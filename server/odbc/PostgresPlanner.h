#pragma once
// Answers the dialog's member texts on PostgreSQL from a btree index of the field, as the SQLite
// backend's planner does on the file: the texts the dialog sends (protocol/DialogTexts) select
// by SUBSTR(F,1,n), which no plain index serves as written.
//
//   member  SELECT * FROM T WHERE SUBSTR(F,1,n)='key' ORDER BY F
//           a key of n characters: F from 'key' to below 'key' with its last character raised
//           (exactly the texts that start with the key); a shorter key: F = 'key'
//
// A group list comes back ordered by its first column whatever its ending (SQL leaves the order
// of a text without ORDER BY open, and an ordered answer is a valid one): the clerk sees the
// list in key order, as over the file, not in the order of the database's hash table. Its text
// is otherwise the database's own to plan: a loose index scan counts each group in the index,
// which reads every entry as the database's own index-only scan does, but one range at a time
// without its parallel workers (slower on a vacuumed table), and visits the table's pages on a
// catalogue not yet vacuumed (ten times slower).
//
// Ranges are compared byte by byte, the order of UTF-8 text in collation "C", which is
// character order: with the pattern operators (~>=~, ~<~) where the field has a
// text_pattern_ops index, whatever its collation, or with the plain operators where the field
// and its plain index are in collation "C" (or "POSIX"). Only for a text or varchar column (char
// pads, a number has no SUBSTR) of a deterministic collation, a prefix length of 1 or more, and
// keys without a backslash (how the database reads one depends on standard_conforming_strings).
// Anything else runs as written. The rows are those of the text as written, in its order (rows
// with equal keys come in an order SQL leaves open, in either text).
// No platform here: builds natively too.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "server/odbc/PostgresColumnStatistics.h"
#include "server/request/RequestPlan.h"

struct PostgresPrefixIndex {
    enum class Kind { None, PatternOperators, CollationC } kind = Kind::None;
    bool byteOrder = false;  // the field's own collation orders its texts byte by byte ("C", "POSIX")
    std::optional<PostgresColumnStatistics> statistics;  // of the field, where it was analysed
};

class PostgresPlanner {
public:
    // What the catalogue says of a table's field, as written in the text (unquoted: folded).
    using LookUp = std::function<PostgresPrefixIndex(const std::string& table, const std::string& field)>;

    // The text to send for the plan: the planned member text, or the group text as written with
    // ORDER BY 1, or nothing (send its statement as written).
    static std::optional<std::string> Plan(const RequestPlan& plan, const LookUp& lookUp);

    // Reading a group's members in parts. Only where the member text's order (its field's
    // collation) is the byte order of its range, so that pieces of the range in order give its
    // rows in order; rows of one value fall in one piece, as the text leaves their order open.
    //
    // A query of one row: the group's rows and the array (its text) of the values at which to
    // cut the member text's range into up to parts pieces of minRows rows or more, about equal:
    // the group counted and its values read at even offsets, in the field's index. An empty
    // array for fewer than 2 x minRows. Nothing for a text without its range.
    static std::optional<std::string> MemberCutsSql(const RequestPlan& plan, const PostgresPrefixIndex& index,
                                                    size_t parts, long minRows);
    // A query of one value, the key of a group text's first group (the least prefix of the
    // field; null for a table of no value), where the field's order is byte order and its index
    // serves the members' range: the dialog asks for that group's members next. Nothing
    // otherwise.
    static std::optional<std::string> FirstKeySql(const RequestPlan& plan, const PostgresPrefixIndex& index);

    // The member text over each piece of its range cut at cuts (ascending, from MemberCutsSql),
    // in order: a cut repeated, outside the range or with a backslash (which the database reads
    // as it is set to) is left out; nothing where no cut is left.
    static std::vector<std::string> MemberParts(const RequestPlan& plan, const PostgresPrefixIndex& index,
                                                const std::vector<std::string>& cuts);
};
