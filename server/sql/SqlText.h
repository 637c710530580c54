#pragma once
// Text handling of the reference server that needs no platform: the FIRST/SKIP row limiting
// the dialog writes, and the escaping of the request log. Builds natively too.
#include <optional>
#include <string>
#include <string_view>

// "SELECT FIRST n [SKIP m] rest" (or "SELECT SKIP m rest"), keywords in any letter case, n and m
// unsigned decimal integers, becomes "SELECT rest LIMIT n OFFSET m" in SQLite's own syntax.
// The limit ends the first statement: before its semicolon, never inside a comment or a quoted
// string, so what follows the semicolon (blanks, comments) stays as it was. Any other text, and
// one whose statement runs into a string that never closes, comes back unchanged.
std::string RewriteFirstSkip(std::string_view sql);

// The same in two steps, for a database whose syntax differs: the rows the text asks for and its
// statement without them, or nothing when it asks for no window of rows (or its statement runs
// into a string that never closes); then the statement with its LIMIT, allRows standing for "no
// limit" ("-1" in SQLite's syntax, "ALL" in the standard's).
struct RowWindow {
    std::string statement;  // "SELECT rest" up to where the limit goes
    std::string after;      // what follows it: the semicolon, blanks, comments
    std::string first;      // the digits as written; empty when there is no FIRST
    std::string skip;       // the same for SKIP
};
std::optional<RowWindow> ReadRowWindow(std::string_view sql);
std::string WriteRowWindow(const RowWindow& window, std::string_view allRows);

// True when the text holds nothing but blanks, comments and semicolons.
bool IsBlankSql(std::string_view sql);

// An identifier in double quotes, as SQLite reads it whatever it holds (a quote doubled).
std::string QuotedIdentifier(std::string_view name);

// A value as an SQL string literal: in single quotes, a quote doubled.
std::string StringLiteral(std::string_view value);

// A log field: backslash as \\, CR as \r, LF as \n, TAB as \t; everything else as it is.
std::string EscapeLogField(std::string_view text);
