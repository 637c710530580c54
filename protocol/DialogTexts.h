#pragma once
// The shapes of the SQL texts the dialog sends for its prefix groups, as an application server
// recognises them: one definition for the dialog that writes them (FrmSearch/QueryTexts) and
// the servers that answer them from an index. A text is recognised only when it is exactly of
// a shape, piece for piece; anything else is some other text. Platform-free.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DialogTexts {

// Longest prefix length a server takes on; a longer one is a text like any other.
constexpr long kLongestPrefix = 1000000;

// How a group text ends: the dialog's start-up asks " ORDER BY 1", a field change " Order by 1",
// a length change nothing (the server's order).
enum class GroupEnding { OrderBy1, OrderBy1MixedCase, None };

// "SELECT * FROM T WHERE SUBSTR(F,1,n)='key' ORDER BY F"
struct MemberText {
    std::string table, field, lengthText, keySql, key;  // keySql: the literal as written
    long length = 0;
};

// "SELECT SUBSTR(F,1,n) AS ID,COUNT(*) FROM T GROUP BY SUBSTR(F,1,n)" and its ending
struct GroupText {
    std::string table, field, lengthText;
    long length = 0;
    GroupEnding ending = GroupEnding::None;
};

// Whether a bare word is a keyword of the database's SQL (a keyword where a name stands would
// not name a column or a table). Null: no word is one.
using IsKeyword = std::function<bool(std::string_view word)>;

// The texts as the dialog writes them; key goes in as a string literal, its quotes doubled.
std::string WriteGroupText(const std::string& table, const std::string& field, const std::string& lengthText,
                           GroupEnding ending);
std::string WriteMemberText(const std::string& table, const std::string& field, const std::string& lengthText,
                            const std::string& key);
// A value as an SQL string literal: quoted, with every single quote doubled.
std::string StringLiteral(const std::string& value);

std::optional<MemberText> ReadMemberText(std::string_view sql, const IsKeyword& isKeyword = nullptr);
std::optional<GroupText> ReadGroupText(std::string_view sql, const IsKeyword& isKeyword = nullptr);

}  // namespace DialogTexts
