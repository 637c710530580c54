#include "server/odbc/ColumnNames.h"

#include "server/sql/SqlTokens.h"

namespace {

using Tokens = std::vector<SqlToken>;

bool IsWord(std::string_view sql, const SqlToken& t, std::string_view upperWord) {
    if (t.kind != SqlToken::Word || t.end - t.begin != upperWord.size()) return false;
    for (size_t i = 0; i < upperWord.size(); ++i) {
        char c = sql[t.begin + i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != upperWord[i]) return false;
    }
    return true;
}

bool IsSymbol(std::string_view sql, const SqlToken& t, char c) {
    return t.kind == SqlToken::Symbol && t.end - t.begin == 1 && sql[t.begin] == c;
}

std::string_view Text(std::string_view sql, const SqlToken& t) { return sql.substr(t.begin, t.end - t.begin); }

std::string NameOf(std::string_view sql, const SqlToken& t) {
    return t.kind == SqlToken::QuotedName ? UnquotedName(Text(sql, t)) : std::string(Text(sql, t));
}

// The items of the main select list, each as its tokens; empty when the text has none.
std::vector<Tokens> SelectItems(std::string_view sql, const Tokens& tokens) {
    static const std::string_view kListEnds[] = {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT",
                                                 "OFFSET", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "FETCH", "FOR"};
    size_t i = 0;
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        if (IsSymbol(sql, tokens[i], '(')) ++depth;
        else if (IsSymbol(sql, tokens[i], ')')) --depth;
        else if (depth == 0 && IsWord(sql, tokens[i], "SELECT")) break;
    }
    if (i == tokens.size()) return {};
    ++i;
    if (i < tokens.size() && IsWord(sql, tokens[i], "ALL")) ++i;
    if (i < tokens.size() && IsWord(sql, tokens[i], "DISTINCT")) {
        ++i;
        if (i < tokens.size() && IsWord(sql, tokens[i], "ON") && i + 1 < tokens.size() &&
            IsSymbol(sql, tokens[i + 1], '(')) {
            int inner = 0;
            for (++i; i < tokens.size(); ++i) {
                if (IsSymbol(sql, tokens[i], '(')) ++inner;
                else if (IsSymbol(sql, tokens[i], ')') && --inner == 0) { ++i; break; }
            }
        }
    }
    std::vector<Tokens> items(1);
    depth = 0;
    for (; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (depth == 0) {
            bool end = IsSymbol(sql, t, ';') || IsSymbol(sql, t, ')');
            for (std::string_view word : kListEnds) end = end || IsWord(sql, t, word);
            if (end) break;
            if (IsSymbol(sql, t, ',')) {
                items.emplace_back();
                continue;
            }
        }
        if (IsSymbol(sql, t, '(')) ++depth;
        else if (IsSymbol(sql, t, ')')) --depth;
        items.back().push_back(t);
    }
    if (items.size() == 1 && items[0].empty()) return {};
    return items;
}

bool IsStar(std::string_view sql, const Tokens& item) { return !item.empty() && IsSymbol(sql, item.back(), '*') &&
                                                              (item.size() == 1 || IsSymbol(sql, item[item.size() - 2], '.')); }

bool IsName(const SqlToken& t) { return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName; }

// The name an item gives its column, as written.
std::string ItemName(std::string_view sql, const Tokens& item) {
    const size_t n = item.size();
    const SqlToken& last = item.back();
    // "expr AS name", or "expr name" where the name follows the end of an expression.
    if (n >= 2 && IsName(last)) {
        const SqlToken& before = item[n - 2];
        if (IsWord(sql, before, "AS")) return NameOf(sql, last);
        static const std::string_view kNotNames[] = {"NULL", "TRUE", "FALSE", "END", "UNKNOWN"};
        bool keyword = false;
        for (std::string_view word : kNotNames) keyword = keyword || IsWord(sql, last, word);
        bool endsExpression = before.kind == SqlToken::Text || before.kind == SqlToken::Number ||
                              IsName(before) || IsSymbol(sql, before, ')');
        if (endsExpression && !keyword && !IsWord(sql, before, "IS") && !IsWord(sql, before, "NOT"))
            return NameOf(sql, last);
    }
    // A column: name, or qualified names joined by dots.
    bool column = n % 2 == 1;
    for (size_t k = 0; column && k < n; ++k)
        column = k % 2 == 0 ? IsName(item[k]) : IsSymbol(sql, item[k], '.');
    if (column) return NameOf(sql, last);
    // An expression: its text as written.
    return std::string(sql.substr(item.front().begin, last.end - item.front().begin));
}

// A name the list does not write: folded names read in upper case.
std::string Unwritten(const std::string& reported) {
    bool folded = !reported.empty() && !(reported[0] >= '0' && reported[0] <= '9');
    for (char c : reported)
        folded = folded && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$');
    if (!folded) return reported;
    std::string upper = reported;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

}  // namespace

std::vector<std::string> ColumnNamesAsWritten(std::string_view sql, const std::vector<std::string>& reported) {
    std::vector<std::string> names;
    for (const std::string& r : reported) names.push_back(Unwritten(r));
    Tokens tokens = SqlTokens(sql.substr(0, FirstStatementEnd(sql)));
    std::vector<Tokens> items = SelectItems(sql, tokens);
    for (const Tokens& item : items)
        if (item.empty()) return names;  // not a list we understand
    // Items before the first star name the first columns, items after the last star the last.
    size_t front = 0;
    while (front < items.size() && !IsStar(sql, items[front])) ++front;
    if (front == items.size() && items.size() != reported.size()) return names;
    size_t back = 0;
    while (back < items.size() - front && !IsStar(sql, items[items.size() - 1 - back])) ++back;
    if (front + back > reported.size()) return names;
    for (size_t k = 0; k < front; ++k) names[k] = ItemName(sql, items[k]);
    if (front < items.size())
        for (size_t k = 0; k < back; ++k)
            names[reported.size() - 1 - k] = ItemName(sql, items[items.size() - 1 - k]);
    return names;
}
