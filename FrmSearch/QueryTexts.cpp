/*
 * Builds the dialog's SQL by joining strings; nothing here runs a query or keeps state. Values
 * pass through SqlStringLiteral, and prefix lengths through CheckedLength, which throws instead of
 * returning a text that is not a number. Tables, fields, keywords and operators go in exactly as
 * the caller gives them.
 */
#include "FrmSearch/QueryTexts.h"

#include "platform/Exception.h"

namespace {

// The prefix length text as it goes into the SQL: the editor's text, verbatim, once it is
// known to be a number. Anything else would be pasted into the statement.
const std::string& CheckedLength(const std::string& lengthText) {
    if (!IsPlainIntegerText(lengthText))
        throw Exception("Invalid prefix length '" + lengthText + "': a whole number is required");
    return lengthText;
}

std::string Prefix(const std::string& field, const std::string& lengthText) {
    return "SUBSTR(" + field + ",1," + CheckedLength(lengthText) + ")";
}

}  // namespace

bool IsPlainIntegerText(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Refuses both the empty text and a lone sign, which would otherwise pass the digit loop
    // without one digit seen.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string SqlStringLiteral(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        // Doubling keeps a quote inside the literal: O'Neil becomes 'O''Neil', and an empty value
        // becomes ''.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string ProbeQuery(int32_t firstCount, int32_t skipCount, const std::string& table) {
    return "SELECT First " + std::to_string(firstCount) + " Skip " + std::to_string(skipCount) + " * FROM " + table;
}

std::string GroupQuery(GroupQueryVariant variant, const std::string& field, const std::string& lengthText,
                       const std::string& table) {
    // The three endings differ on purpose: each caller has always sent its own.
    const char* ending = variant == GroupQueryVariant::StartUp       ? ") ORDER BY 1"
                         : variant == GroupQueryVariant::FieldChange ? ") Order by 1"
                                                                     : ")";
    // Must come before the return: this call checks lengthText, which the GROUP BY below then uses
    // directly. For field NAME and length 2 both places read SUBSTR(NAME,1,2), and the chosen
    // ending supplies the last closing bracket.
    std::string prefix = Prefix(field, lengthText);
    return "SELECT " + prefix + " AS ID,COUNT(*) FROM " + table + " GROUP BY SUBSTR(" + field + ",1," + lengthText +
           ending;
}

std::string MemberQuery(const std::string& groupKey, const std::string& field, const std::string& lengthText,
                        const std::string& table) {
    // Compares the same SUBSTR expression that GroupQuery groups by, so a key taken from a group
    // row selects the rows counted there, given the same field and length.
    return "SELECT * FROM " + table + " WHERE " + Prefix(field, lengthText) + "=" + SqlStringLiteral(groupKey) +
           " ORDER BY " + field;
}

std::string ConditionOpeningLine(const std::string& table) { return "SELECT * FROM " + table; }

std::string ConditionLine(const std::string& keyword, const std::string& field, const std::string& op,
                          const std::string& value) {
    // The leading space separates the condition from the text before it: AND, NAME, = and x give "
    // AND NAME = 'x'".
    return " " + keyword + " " + field + " " + op + " " + SqlStringLiteral(value);
}
