#include "server/sql/SqlText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// The blanks of SQLite's tokenizer, which has no vertical tab among them: one that ends a "--"
// comment is comment text, and moved out of it (behind the limit) a token SQLite refuses.
bool IsSqliteBlank(char c) { return c != '\v' && IsSpace(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    // Skips blanks and comments; true when at least one was skipped or the text ends.
    bool SkipSpace() {
        size_t start = pos_;
        for (;;) {
            while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
            if (s_.substr(pos_, 2) == "--") {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                size_t end = s_.find("*/", pos_ + 2);
                pos_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                break;
            }
        }
        return pos_ > start || pos_ == s_.size();
    }

    // The keyword (upper case), as a whole word.
    bool Keyword(std::string_view word) {
        if (s_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (Upper(s_[pos_ + i]) != word[i]) return false;
        if (pos_ + word.size() < s_.size() && IsWordChar(s_[pos_ + word.size()])) return false;
        pos_ += word.size();
        return true;
    }

    bool Number(std::string& out) {
        size_t start = pos_;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        if (pos_ == start || (pos_ < s_.size() && IsWordChar(s_[pos_]))) { pos_ = start; return false; }
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    size_t Position() const { return pos_; }
    void Rewind(size_t pos) { pos_ = pos; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// Where the first statement of a text ends, read as SQLite's tokenizer reads it: quoted
// strings and identifiers ('...', "...", `...`, [...]), comments and the "(...)" of a named
// parameter hide semicolons, quotes and comment marks.
struct StatementExtent {
    size_t end = 0;            // the first semicolon outside quotes and comments, or the text's end
    size_t lastCode = 0;       // just after the statement's last character that is neither blank nor comment
    bool openComment = false;  // the statement runs into a "/*" comment that never closes
    bool openLiteral = false;  // ... or into a quoted string or identifier that never closes
};

// The end of a named parameter ($name, @name, :name, #name) that starts at `at`, as SQLite
// reads it: its name may go on with "::" parts and end in a "(...)" suffix that runs to the
// first ')' or blank, quotes and comment marks in it included. A mark without a name is one
// character.
size_t ParameterEnd(std::string_view s, size_t at) {
    size_t i = at + 1, nameLength = 0;
    while (i < s.size()) {
        if (IsWordChar(s[i])) {
            ++i, ++nameLength;
        } else if (s[i] == '(' && nameLength > 0) {
            while (++i < s.size() && !IsSpace(s[i]) && s[i] != ')') {}
            return i < s.size() && s[i] == ')' ? i + 1 : i;
        } else if (s.substr(i, 2) == "::") {
            i += 2;
        } else {
            break;
        }
    }
    return nameLength > 0 ? i : at + 1;
}

StatementExtent MeasureStatement(std::string_view s) {
    StatementExtent extent;
    size_t i = 0;
    while (i < s.size() && s[i] != ';') {
        char c = s[i];
        if (IsSpace(c)) {
            ++i;
        } else if (s.substr(i, 2) == "--") {
            size_t nl = s.find('\n', i);
            i = nl == std::string_view::npos ? s.size() : nl;
        } else if (s.substr(i, 2) == "/*") {
            size_t close = s.find("*/", i + 2);
            if (close == std::string_view::npos) {
                extent.openComment = true;
                i = s.size();
            } else {
                i = close + 2;
            }
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A doubled quote inside is read as two literals side by side: same extent.
            size_t close = s.find(c == '[' ? ']' : c, i + 1);
            if (close == std::string_view::npos) {
                extent.openLiteral = true;
                i = s.size();
            } else {
                i = close + 1;
            }
            extent.lastCode = i;
        } else if (c == '$' || c == '@' || c == ':' || c == '#') {
            i = extent.lastCode = ParameterEnd(s, i);
        } else if (IsWordChar(c)) {
            // A whole word, so that a '$' inside a name starts no parameter.
            while (i < s.size() && IsWordChar(s[i])) ++i;
            extent.lastCode = i;
        } else {
            extent.lastCode = ++i;
        }
    }
    extent.end = i;
    return extent;
}

// The limit goes at the end of the statement, before its semicolon and trailing blanks; when
// the statement runs into an open comment, right after its last word, before the comment.
size_t InsertionPoint(std::string_view rest, const StatementExtent& extent) {
    if (extent.openComment) return extent.lastCode;
    size_t at = extent.end;
    while (at > 0 && IsSqliteBlank(rest[at - 1])) --at;
    return at;
}

}  // namespace

std::optional<RowWindow> ReadRowWindow(std::string_view sql) {
    Scanner scan(sql);
    scan.SkipSpace();
    if (!scan.Keyword("SELECT")) return std::nullopt;
    size_t afterSelect = scan.Position();
    RowWindow window;
    if (!scan.SkipSpace()) return std::nullopt;
    size_t mark = scan.Position();
    if (scan.Keyword("FIRST")) {
        if (!scan.SkipSpace() || !scan.Number(window.first)) return std::nullopt;
        scan.SkipSpace();
        mark = scan.Position();
    }
    if (scan.Keyword("SKIP")) {
        if (scan.SkipSpace() && scan.Number(window.skip)) {
            scan.SkipSpace();
        } else {
            if (window.first.empty()) return std::nullopt;
            scan.Rewind(mark);  // "SKIP" was something else: FIRST alone
            window.skip.clear();
        }
    }
    if (window.first.empty() && window.skip.empty()) return std::nullopt;
    size_t restStart = window.first.empty() || !window.skip.empty() ? scan.Position() : mark;
    std::string_view rest = sql.substr(restStart);
    StatementExtent extent = MeasureStatement(rest);
    // A literal left open swallows anything put after it: such a text goes to the database as
    // it is, which refuses it.
    if (extent.openLiteral) return std::nullopt;
    size_t at = InsertionPoint(rest, extent);
    window.statement.assign(sql.substr(0, afterSelect));
    window.statement += ' ';
    window.statement.append(rest.substr(0, at));
    window.after.assign(rest.substr(at));
    return window;
}

std::string WriteRowWindow(const RowWindow& window, std::string_view allRows) {
    std::string out = window.statement;
    // A new line, so that a "--" comment before the limit ends there.
    out += "\nLIMIT ";
    if (window.first.empty()) out += allRows;
    else out += window.first;
    if (!window.skip.empty()) {
        out += " OFFSET ";
        out += window.skip;
    }
    return out + window.after;
}

std::string RewriteFirstSkip(std::string_view sql) {
    std::optional<RowWindow> window = ReadRowWindow(sql);
    return window ? WriteRowWindow(*window, "-1") : std::string(sql);
}

bool IsBlankSql(std::string_view sql) {
    Scanner scan(sql);
    for (;;) {
        scan.SkipSpace();
        if (scan.Position() >= sql.size()) return true;
        if (sql[scan.Position()] != ';') return false;
        scan.Rewind(scan.Position() + 1);
    }
}

std::string EscapeLogField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// text between two quote characters, each one inside doubled.
std::string Quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    return out + quote;
}

}  // namespace

std::string QuotedIdentifier(std::string_view name) { return Quoted(name, '"'); }

std::string StringLiteral(std::string_view value) { return Quoted(value, '\''); }
