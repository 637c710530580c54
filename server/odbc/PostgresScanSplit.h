#pragma once
// A text PostgreSQL answers with one sequential scan of one table, read in parts: each part the
// same text over a range of the table's blocks (ctid ranges, a TID range scan from PostgreSQL
// 14 on), the parts' rows joined in order of their ranges. Every row of the text is in exactly
// one range, so the parts give the text's rows, in the table's physical order, which is the
// order one sequential scan gives.
//
// Which texts: the database's plan (EXPLAIN VERBOSE, text format) is a "Seq Scan" of one table,
// on its own or under a Gather of a parallel one, with at most a filter: no other node
// (sort, limit, aggregate, subplan, function scan, another table). The text itself begins with
// SELECT and has its condition, if any, after the first FROM at its own level.
// No platform here: builds natively too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PostgresScan {
    std::string table;   // as EXPLAIN VERBOSE names it: schema.table, each quoted where needed
    double rows = 0;     // the planner's estimate of the rows
};

class PostgresScanSplit {
public:
    // The table the plan's lines (EXPLAIN VERBOSE of the text) scan in one pass, or nothing.
    static std::optional<PostgresScan> ScanOf(const std::vector<std::string>& plan);

    // The table the text names after its first FROM at its own level, as written (PUBLIC.Product,
    // "My Table"; ONLY left out), or nothing. A view or another schema's table of that name would
    // show the same scan in the plan: the caller checks that both name one relation.
    static std::optional<std::string> NamedTable(std::string_view statement);

    // The text over blocks [firstBlock, endBlock) of its table (endBlock 0: to the table's end,
    // blocks added since included), or nothing when the text is not of the shape above.
    // statement: one statement, without its semicolon.
    static std::optional<std::string> PartText(std::string_view statement, uint64_t firstBlock, uint64_t endBlock);
};
