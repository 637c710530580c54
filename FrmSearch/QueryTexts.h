#pragma once
// Every SQL text the dialog sends, built in one place from fixed pieces, the table, the
// grouping field, the prefix length text and values. Values go in as SQL string literals; the
// prefix length text goes in as the editor shows it, but only when it is a plain integer, so
// a hand-edited settings file cannot change what a query does. Platform-free.
#include <cstdint>
#include <string>

enum class GroupQueryVariant {
    StartUp,       // the last start-up step: ordered by the group key
    FieldChange,   // a new grouping field: ordered by the group key
    LengthChange,  // a new prefix length: in the server's order
};

// "SELECT First 10 Skip 0 * FROM PRODUCT" for the start-up values.
std::string ProbeQuery(int32_t firstCount, int32_t skipCount, const std::string& table);
// One row per distinct prefix of `field` with its count. Throws Exception when the length
// text is not a plain integer (an optional sign and decimal digits).
std::string GroupQuery(GroupQueryVariant variant, const std::string& field, const std::string& lengthText,
                       const std::string& table);
// The rows whose `field` starts with `groupKey` (cut to the prefix length), ordered by it.
std::string MemberQuery(const std::string& groupKey, const std::string& field, const std::string& lengthText,
                        const std::string& table);
// The first line of a condition statement: "SELECT * FROM " and the table.
std::string ConditionOpeningLine(const std::string& table);
// " <KEYWORD> <field> <operator> '<value>'": the value always as a string literal.
std::string ConditionLine(const std::string& keyword, const std::string& field, const std::string& op,
                          const std::string& value);
// A value as an SQL string literal: quoted, with every single quote doubled.
std::string SqlStringLiteral(const std::string& value);
// An optional sign followed by at least one decimal digit, nothing else.
bool IsPlainIntegerText(const std::string& text);
