#include "server/odbc/PostgresPlanner.h"

#include <cstdint>

#include "protocol/DialogTexts.h"
#include "server/sql/SqlText.h"

namespace {

using DialogTexts::GroupEnding;
using DialogTexts::GroupText;
using DialogTexts::MemberText;
using Kind = PostgresPrefixIndex::Kind;

// The operators of a byte-order range for the index kind.
struct RangeOperators {
    const char* atLeast;
    const char* above;
    const char* below;
    std::string orderBy;  // how the index orders the field
};

RangeOperators OperatorsFor(Kind kind, const std::string& field) {
    if (kind == Kind::PatternOperators) return {" ~>=~ ", " ~>~ ", " ~<~ ", field + " USING ~<~"};
    return {" >= ", " > ", " < ", field};
}

// The code points of well-formed UTF-8, or nothing.
std::optional<std::u32string> CodePoints(std::string_view text) {
    std::u32string points;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

// The SQL of the least text above every text that starts with key (its last character raised,
// past the surrogates), or nothing when there is none. key has no quote or backslash to escape
// but the doubled quotes its literal already holds.
std::optional<std::string> SuccessorSql(const std::string& keySql, char32_t last) {
    if (last >= 0x10FFFF) return std::nullopt;
    const char32_t raised = last == 0xD7FF ? 0xE000 : last + 1;
    // In parentheses: the pattern operators bind as tightly as ||.
    return "(left(" + keySql + ", -1) || chr(" + std::to_string(static_cast<uint32_t>(raised)) + "))";
}

// A member text's key range in byte order: head, field >= low AND field < high, tail.
struct MemberRange {
    std::string head, tail, low, high;
    RangeOperators ops;
    std::string Text(const std::string& from, const std::string& to, const std::string& field) const {
        return head + field + ops.atLeast + from + " AND " + field + ops.below + to + tail;
    }
};

// The key's range, or nothing where the text runs as written; exact: the key of n characters
// (a shorter key sets exact instead: the value itself equals it).
std::optional<MemberRange> RangeOf(const MemberText& m, const PostgresPrefixIndex& index, std::string* exact) {
    if (m.length < 1 || m.key.find('\\') != std::string::npos) return std::nullopt;
    std::optional<std::u32string> points = CodePoints(m.key);
    if (!points || points->find(U'\0') != std::u32string::npos) return std::nullopt;
    MemberRange range{"SELECT * FROM " + m.table + " WHERE ", " ORDER BY " + m.field, m.keySql, "",
                      OperatorsFor(index.kind, m.field)};
    if (static_cast<long>(points->size()) > m.length) return std::nullopt;  // matches nothing: as written
    // Only the value itself is cut to a key shorter than n.
    if (static_cast<long>(points->size()) < m.length) {
        if (exact) *exact = range.head + m.field + " = " + m.keySql + range.tail;
        return std::nullopt;
    }
    std::optional<std::string> successor = SuccessorSql(m.keySql, points->back());
    if (!successor) return std::nullopt;
    range.high = *successor;
    return range;
}

std::optional<std::string> MemberPlan(const MemberText& m, const PostgresPrefixIndex& index) {
    std::string exact;
    std::optional<MemberRange> range = RangeOf(m, index, &exact);
    if (!range) return exact.empty() ? std::nullopt : std::optional<std::string>(exact);
    // The range alone: a text is in it exactly when it starts with the key (the key's last
    // character raised bounds every text that does, and no other), so no filter of the
    // original comparison, whose made-up selectivity, multiplied with the range's, had the
    // planner expect a few rows where there were thousands (a bitmap scan and a sort spilled to
    // disk, at 1,000,000 products, where a range scan in order pays).
    return range->Text(range->low, range->high, m.field);
}

}  // namespace

std::optional<std::string> PostgresPlanner::Plan(const RequestPlan& plan, const LookUp& lookUp) {
    if (plan.kind == RequestPlan::Kind::Members) {
        const PostgresPrefixIndex index = lookUp(plan.members.table, plan.members.field);
        if (index.kind == Kind::None) return std::nullopt;
        return MemberPlan(plan.members, index);
    }
    if (plan.kind == RequestPlan::Kind::GroupList && plan.group.ending == GroupEnding::None) return plan.text + " ORDER BY 1";
    return std::nullopt;
}

namespace {

std::optional<MemberRange> PartsRangeOf(const RequestPlan& plan, const PostgresPrefixIndex& index) {
    if (plan.kind != RequestPlan::Kind::Members || index.kind == Kind::None || !index.byteOrder) return std::nullopt;
    return RangeOf(plan.members, index, nullptr);
}

}  // namespace

std::optional<std::string> PostgresPlanner::MemberCutsSql(const RequestPlan& plan, const PostgresPrefixIndex& index,
                                                          size_t parts, long minRows) {
    const std::optional<MemberRange> range = PartsRangeOf(plan, index);
    if (!range || parts < 2 || minRows < 1) return std::nullopt;
    const MemberText& m = plan.members;
    const std::string from = " FROM " + m.table + " WHERE " + m.field + range->ops.atLeast + range->low + " AND " +
                             m.field + range->ops.below + range->high;
    return "SELECT n.c, ARRAY(SELECT (SELECT " + m.field + from + " ORDER BY " + range->ops.orderBy +
           " OFFSET n.c * i / n.p LIMIT 1) FROM generate_series(1, n.p - 1) i ORDER BY i)::text FROM (SELECT c, least(" +
           std::to_string(parts) + ", c / " + std::to_string(minRows) + ") AS p FROM (SELECT count(*) AS c" + from +
           ") k) n";
}

std::optional<std::string> PostgresPlanner::FirstKeySql(const RequestPlan& plan, const PostgresPrefixIndex& index) {
    if (plan.kind != RequestPlan::Kind::GroupList || index.kind == Kind::None || !index.byteOrder || plan.group.length < 1)
        return std::nullopt;
    const GroupText& g = plan.group;
    // The least value in byte order has the least prefix (a prefix keeps byte order), and the
    // list's ORDER BY 1 puts the group of nulls last.
    return "SELECT SUBSTR(" + g.field + ",1," + g.lengthText + ") FROM " + g.table + " WHERE " + g.field +
           " IS NOT NULL ORDER BY " + OperatorsFor(index.kind, g.field).orderBy + " LIMIT 1";
}

std::vector<std::string> PostgresPlanner::MemberParts(const RequestPlan& plan, const PostgresPrefixIndex& index,
                                                      const std::vector<std::string>& cuts) {
    if (cuts.empty()) return {};
    const MemberText& m = plan.members;
    const std::optional<MemberRange> range = PartsRangeOf(plan, index);
    if (!range) return {};
    std::vector<std::string> edges{range->low};
    std::string previous = m.key;
    for (const std::string& cut : cuts) {
        // A cut the range holds above the one before: a value repeated at two offsets, or one
        // that cannot be written as it is, leaves two pieces one.
        if (cut.compare(0, m.key.size(), m.key) != 0 || cut <= previous || cut.find('\\') != std::string::npos)
            continue;
        edges.push_back(StringLiteral(cut));
        previous = cut;
    }
    if (edges.size() < 2) return {};
    edges.push_back(range->high);
    std::vector<std::string> parts;
    for (size_t i = 0; i + 1 < edges.size(); ++i) parts.push_back(range->Text(edges[i], edges[i + 1], m.field));
    return parts;
}
