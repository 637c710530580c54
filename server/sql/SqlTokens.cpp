#include "server/sql/SqlTokens.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c) || c == '$'; }

// The end of a text quoted by `close` that starts at `at` (on the opening quote); a doubled
// closing quote stands for one, and with backslashes a backslash escapes the next character.
size_t QuotedEnd(std::string_view s, size_t at, char close, bool backslashes) {
    size_t i = at + 1;
    while (i < s.size()) {
        if (backslashes && s[i] == '\\') {
            i += 2;
            continue;
        }
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close && close != ']') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// $tag$ ... $tag$ (the tag may be empty); npos when the text at `at` opens none.
size_t DollarQuotedEnd(std::string_view s, size_t at) {
    size_t i = at + 1;
    while (i < s.size() && IsWordChar(s[i]) && s[i] != '$') ++i;
    if (i >= s.size() || s[i] != '$') return std::string_view::npos;
    if (i > at + 1 && IsDigit(s[at + 1])) return std::string_view::npos;  // $1 is a parameter
    std::string_view tag = s.substr(at, i + 1 - at);
    size_t close = s.find(tag, i + 1);
    return close == std::string_view::npos ? s.size() : close + tag.size();
}

}  // namespace

std::vector<SqlToken> SqlTokens(std::string_view s) {
    std::vector<SqlToken> tokens;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (IsSpace(c)) {
            ++i;
        } else if (s.substr(i, 2) == "--") {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (s.substr(i, 2) == "/*") {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '\'') {
            size_t end = QuotedEnd(s, i, '\'', false);
            tokens.push_back({SqlToken::Text, i, end});
            i = end;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && s[i + 1] == '\'') {
            size_t end = QuotedEnd(s, i + 1, '\'', true);
            tokens.push_back({SqlToken::Text, i, end});
            i = end;
        } else if (c == '"' || c == '`' || c == '[') {
            size_t end = QuotedEnd(s, i, c == '[' ? ']' : c, false);
            tokens.push_back({SqlToken::QuotedName, i, end});
            i = end;
        } else if (c == '$' && DollarQuotedEnd(s, i) != std::string_view::npos) {
            size_t end = DollarQuotedEnd(s, i);
            tokens.push_back({SqlToken::Text, i, end});
            i = end;
        } else if (IsWordStart(c)) {
            size_t end = i + 1;
            while (end < s.size() && IsWordChar(s[end])) ++end;
            tokens.push_back({SqlToken::Word, i, end});
            i = end;
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            size_t end = i + 1;
            while (end < s.size() && (IsWordChar(s[end]) || s[end] == '.')) ++end;
            tokens.push_back({SqlToken::Number, i, end});
            i = end;
        } else {
            // Operators of two characters stay together (::, <>, <=, >=, ||, !=).
            static const std::string_view pairs[] = {"::", "<>", "<=", ">=", "||", "!="};
            size_t n = 1;
            for (std::string_view p : pairs)
                if (s.substr(i, 2) == p) n = 2;
            tokens.push_back({SqlToken::Symbol, i, i + n});
            i += n;
        }
    }
    return tokens;
}

size_t FirstStatementEnd(std::string_view sql) {
    int depth = 0;
    for (const SqlToken& t : SqlTokens(sql)) {
        if (t.kind != SqlToken::Symbol) continue;
        char c = sql[t.begin];
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if (c == ';' && depth == 0) return t.begin;
    }
    return sql.size();
}

std::string UnquotedName(std::string_view quoted) {
    if (quoted.size() < 2) return std::string(quoted);
    char open = quoted.front();
    char close = open == '[' ? ']' : open;
    std::string_view inner = quoted.substr(1, quoted.back() == close ? quoted.size() - 2 : quoted.size() - 1);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == close && close != ']' && i + 1 < inner.size() && inner[i + 1] == close) ++i;
    }
    return out;
}

const char kReadOnlyRefusal[] =
    "The free query may only read the catalogue: a statement that writes, attaches or detaches a database, "
    "creates anything, begins or ends a transaction or sets a PRAGMA is refused";

bool IsQueryStatement(std::string_view statement) {
    const std::vector<SqlToken> tokens = SqlTokens(statement);
    if (tokens.empty()) return false;
    const SqlToken& first = tokens.front();
    std::string word(statement.substr(first.begin, first.end - first.begin));
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (first.kind == SqlToken::Symbol) return word == "(";
    return first.kind == SqlToken::Word && (word == "SELECT" || word == "WITH" || word == "VALUES" || word == "TABLE");
}
