#include "FrmSearch/QueryTexts.h"

#include "platform/Exception.h"
#include "protocol/DialogTexts.h"

namespace {

// The prefix length text as it goes into the SQL: the editor's text, verbatim, once it is
// known to be a number. Anything else would be pasted into the statement.
const std::string& CheckedLength(const std::string& lengthText) {
    if (!IsPlainIntegerText(lengthText))
        throw Exception("Invalid prefix length '" + lengthText + "': a whole number is required");
    return lengthText;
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

std::string SqlStringLiteral(const std::string& value) { return DialogTexts::StringLiteral(value); }

std::string ProbeQuery(int32_t firstCount, int32_t skipCount, const std::string& table) {
    return "SELECT First " + std::to_string(firstCount) + " Skip " + std::to_string(skipCount) + " * FROM " + table;
}

std::string GroupQuery(GroupQueryVariant variant, const std::string& field, const std::string& lengthText,
                       const std::string& table) {
    const DialogTexts::GroupEnding ending = variant == GroupQueryVariant::StartUp ? DialogTexts::GroupEnding::OrderBy1
                                            : variant == GroupQueryVariant::FieldChange
                                                ? DialogTexts::GroupEnding::OrderBy1MixedCase
                                                : DialogTexts::GroupEnding::None;
    return DialogTexts::WriteGroupText(table, field, CheckedLength(lengthText), ending);
}

std::string MemberQuery(const std::string& groupKey, const std::string& field, const std::string& lengthText,
                        const std::string& table) {
    return DialogTexts::WriteMemberText(table, field, CheckedLength(lengthText), groupKey);
}

std::string ConditionOpeningLine(const std::string& table) { return "SELECT * FROM " + table; }

std::string ConditionLine(const std::string& keyword, const std::string& field, const std::string& op,
                          const std::string& value) {
    // The leading space separates the condition from the text before it: AND, NAME, = and x give "
    // AND NAME = 'x'".
    return " " + keyword + " " + field + " " + op + " " + SqlStringLiteral(value);
}
