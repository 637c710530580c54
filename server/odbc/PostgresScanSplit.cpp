#include "server/odbc/PostgresScanSplit.h"

#include <cstdlib>

#include "server/sql/SqlTokens.h"

namespace {

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string_view Trimmed(std::string_view line) {
    size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

double EstimatedRows(std::string_view node) {
    const size_t rows = node.find(" rows=");
    return rows == std::string_view::npos ? -1 : std::strtod(std::string(node.substr(rows + 6)).c_str(), nullptr);
}

// "Seq Scan on public.product p  (cost=0.00..5.00 rows=37376 width=207)": the table and the rows.
std::optional<PostgresScan> ScanNode(std::string_view node) {
    constexpr std::string_view kSeqScan = "Seq Scan on ";
    if (!StartsWith(node, kSeqScan)) return std::nullopt;
    node.remove_prefix(kSeqScan.size());
    const size_t costs = node.find("  (cost=");
    if (costs == std::string_view::npos) return std::nullopt;
    std::string_view name = node.substr(0, costs);
    // A quoted name may hold a blank; the alias follows the name's last quote or its first blank.
    size_t end = name.find(' ', name.rfind('"') == std::string_view::npos ? 0 : name.rfind('"'));
    PostgresScan scan;
    scan.table = std::string(name.substr(0, end));
    scan.rows = EstimatedRows(node.substr(costs));
    if (scan.rows < 0) return std::nullopt;
    return scan;
}

bool IsWord(std::string_view sql, const SqlToken& t, std::string_view word) {
    if (t.kind != SqlToken::Word || t.end - t.begin != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = sql[t.begin + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<PostgresScan> PostgresScanSplit::ScanOf(const std::vector<std::string>& plan) {
    // Lines: the node, then its details ("Output: ...", "Filter: ..."), indented; a child node
    // begins with "->". A Gather's only child is its parallel scan.
    std::optional<PostgresScan> scan;
    bool gather = false;
    double gathered = 0;  // a Gather's rows: those of all its workers
    for (size_t i = 0; i < plan.size(); ++i) {
        std::string_view line = Trimmed(plan[i]);
        if (i == 0) {
            if (StartsWith(line, "Gather  (cost=")) {
                gather = true;
                gathered = EstimatedRows(line);
                continue;
            }
            scan = ScanNode(line);
            if (!scan) return std::nullopt;
            continue;
        }
        if (StartsWith(line, "->")) {
            if (!gather || scan) return std::nullopt;
            line = Trimmed(line.substr(2));
            if (!StartsWith(line, "Parallel ")) return std::nullopt;
            scan = ScanNode(line.substr(9));
            if (!scan) return std::nullopt;
            scan->rows = gathered;
            continue;
        }
        if (!(StartsWith(line, "Output: ") || StartsWith(line, "Filter: ") || StartsWith(line, "Workers Planned: ") ||
              StartsWith(line, "Single Copy: ")))
            return std::nullopt;  // InitPlan, SubPlan, anything else
    }
    return scan;
}

std::optional<std::string> PostgresScanSplit::NamedTable(std::string_view statement) {
    const std::vector<SqlToken> tokens = SqlTokens(statement);
    if (tokens.empty() || !IsWord(statement, tokens[0], "SELECT")) return std::nullopt;
    int depth = 0;
    size_t i = 1;
    for (; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.kind == SqlToken::Symbol && statement[t.begin] == '(') ++depth;
        else if (t.kind == SqlToken::Symbol && statement[t.begin] == ')') --depth;
        else if (depth == 0 && IsWord(statement, t, "FROM")) break;
    }
    if (++i < tokens.size() && IsWord(statement, tokens[i], "ONLY")) ++i;
    auto isName = [&](size_t k) {
        return k < tokens.size() && (tokens[k].kind == SqlToken::Word || tokens[k].kind == SqlToken::QuotedName);
    };
    if (!isName(i)) return std::nullopt;
    size_t last = i;
    if (last + 2 < tokens.size() && tokens[last + 1].kind == SqlToken::Symbol && statement[tokens[last + 1].begin] == '.' &&
        isName(last + 2))
        last += 2;
    return std::string(statement.substr(tokens[i].begin, tokens[last].end - tokens[i].begin));
}

std::optional<std::string> PostgresScanSplit::PartText(std::string_view statement, uint64_t firstBlock, uint64_t endBlock) {
    const std::vector<SqlToken> tokens = SqlTokens(statement);
    if (tokens.empty() || !IsWord(statement, tokens[0], "SELECT")) return std::nullopt;
    int depth = 0;
    size_t from = 0, where = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.kind == SqlToken::Symbol && statement[t.begin] == '(') ++depth;
        else if (t.kind == SqlToken::Symbol && statement[t.begin] == ')') --depth;
        else if (depth == 0 && !from && IsWord(statement, t, "FROM")) from = i;
        else if (depth == 0 && from && IsWord(statement, t, "WHERE")) {
            if (where) return std::nullopt;
            where = i;
        }
    }
    if (!from) return std::nullopt;
    std::string range = "ctid >= '(" + std::to_string(firstBlock) + ",0)'::tid";
    if (endBlock) range += " AND ctid < '(" + std::to_string(endBlock) + ",0)'::tid";
    // The condition in brackets of its own, on lines of its own (a -- comment may end it).
    if (!where) return std::string(statement) + "\nWHERE " + range;
    const size_t condition = tokens[where].end;
    return std::string(statement.substr(0, condition)) + " (" + std::string(statement.substr(condition)) + "\n) AND " +
           range;
}
