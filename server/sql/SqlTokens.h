#pragma once
// A light tokenizer for SQL texts the server passes to another database: enough to find where a
// statement ends and what its select list writes, with quotes and comments respected. No
// platform here; builds natively too.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct SqlToken {
    enum Kind { Word, QuotedName, Text, Number, Symbol } kind;
    size_t begin;  // offsets into the text
    size_t end;
};

// The tokens of sql, blanks and comments left out. Quoted texts ('...', E'...', $tag$...$tag$)
// and quoted names ("...", [...], `...`) are one token each; an unclosed one runs to the end.
std::vector<SqlToken> SqlTokens(std::string_view sql);

// Where the first statement ends: the offset of the first semicolon outside quotes, comments
// and brackets, or the text's length.
size_t FirstStatementEnd(std::string_view sql);

// A quoted name's text without its quotes (doubled closing quotes made single).
std::string UnquotedName(std::string_view quoted);

// The one refusal of a text that would do more than read the catalogue, on every backend.
extern const char kReadOnlyRefusal[];

// True when the statement is a query by its first word: SELECT, WITH, VALUES or TABLE, or a
// parenthesis opening one. What the database can tell better (a WITH that hides a change) is
// left to the read-only session.
bool IsQueryStatement(std::string_view statement);
