#pragma once
// Text handling of the reference server that needs no platform: the FIRST/SKIP row limiting
// the dialog writes, and the escaping of the request log. Builds natively too.
#include <string>
#include <string_view>

// "SELECT FIRST n [SKIP m] rest" (or "SELECT SKIP m rest"), keywords in any letter case, n and m
// unsigned decimal integers, becomes "SELECT rest LIMIT n OFFSET m" in SQLite's own syntax.
// The limit ends the first statement: before its semicolon, never inside a comment or a quoted
// string, so what follows the semicolon (blanks, comments) stays as it was. Any other text, and
// one whose statement runs into a string that never closes, comes back unchanged.
std::string RewriteFirstSkip(std::string_view sql);

// True when the text holds nothing but blanks, comments and semicolons.
bool IsBlankSql(std::string_view sql);

// An identifier in double quotes, as SQLite reads it whatever it holds (a quote doubled).
std::string QuotedIdentifier(std::string_view name);

// A value as an SQL string literal: in single quotes, a quote doubled.
std::string StringLiteral(std::string_view value);

// A log field: backslash as \\, CR as \r, LF as \n, TAB as \t; everything else as it is.
std::string EscapeLogField(std::string_view text);
