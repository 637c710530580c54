#include "protocol/DialogTexts.h"

namespace DialogTexts {

namespace {

bool IsIdentifierStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsIdentifierChar(unsigned char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$'; }
// Reads the dialog's texts piece by piece; every piece must match exactly.
class TextReader {
public:
    TextReader(std::string_view text, const IsKeyword& isKeyword) : text_(text), isKeyword_(isKeyword) {}

    bool Literal(std::string_view piece) {
        if (text_.substr(pos_, piece.size()) != piece) return false;
        pos_ += piece.size();
        return true;
    }

    // A bare identifier that is not a keyword (a keyword in its place would not name a column).
    bool Identifier(std::string& out) {
        size_t start = pos_;
        if (pos_ >= text_.size() || !IsIdentifierStart(static_cast<unsigned char>(text_[pos_]))) return false;
        while (pos_ < text_.size() && IsIdentifierChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        out.assign(text_.substr(start, pos_ - start));
        if (isKeyword_ && isKeyword_(out)) {
            pos_ = start;
            return false;
        }
        return true;
    }

    // The prefix length text as the dialog writes it: an optional sign and digits.
    bool Length(std::string& text, long& value) {
        size_t start = pos_;
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) negative = text_[pos_++] == '-';
        size_t digits = pos_;
        value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (value <= kLongestPrefix) value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == digits) {
            pos_ = start;
            return false;
        }
        if (negative) value = -value;
        text.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // A string literal in single quotes, a doubled quote standing for one: its SQL text and value.
    bool StringLiteral(std::string& sql, std::string& value) {
        size_t start = pos_;
        if (!Literal("'")) return false;
        value.clear();
        for (;;) {
            if (pos_ >= text_.size()) {
                pos_ = start;
                return false;
            }
            char c = text_[pos_++];
            if (c == '\'') {
                if (pos_ < text_.size() && text_[pos_] == '\'') {
                    ++pos_;
                } else {
                    sql.assign(text_.substr(start, pos_ - start));
                    return true;
                }
            }
            value += c;
        }
    }

    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    const IsKeyword& isKeyword_;
    size_t pos_ = 0;
};

}  // namespace

std::string StringLiteral(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string WriteGroupText(const std::string& table, const std::string& field, const std::string& lengthText,
                           GroupEnding ending) {
    // The three endings differ on purpose: each of the dialog's callers has always sent its own.
    const char* end = ending == GroupEnding::OrderBy1 ? " ORDER BY 1" : ending == GroupEnding::OrderBy1MixedCase ? " Order by 1" : "";
    return "SELECT SUBSTR(" + field + ",1," + lengthText + ") AS ID,COUNT(*) FROM " + table + " GROUP BY SUBSTR(" +
           field + ",1," + lengthText + ")" + end;
}

std::string WriteMemberText(const std::string& table, const std::string& field, const std::string& lengthText,
                            const std::string& key) {
    return "SELECT * FROM " + table + " WHERE SUBSTR(" + field + ",1," + lengthText + ")=" + StringLiteral(key) +
           " ORDER BY " + field;
}

// "SELECT * FROM T WHERE SUBSTR(F,1,n)='key' ORDER BY F"
std::optional<MemberText> ReadMemberText(std::string_view sql, const IsKeyword& isKeyword) {
    TextReader r(sql, isKeyword);
    MemberText m;
    std::string orderField;
    if (r.Literal("SELECT * FROM ") && r.Identifier(m.table) && r.Literal(" WHERE SUBSTR(") && r.Identifier(m.field) &&
        r.Literal(",1,") && r.Length(m.lengthText, m.length) && r.Literal(")=") && r.StringLiteral(m.keySql, m.key) &&
        r.Literal(" ORDER BY ") && r.Identifier(orderField) && r.AtEnd() && orderField == m.field)
        return m;
    return std::nullopt;
}

// "SELECT SUBSTR(F,1,n) AS ID,COUNT(*) FROM T GROUP BY SUBSTR(F,1,n)" and one of the endings
// " ORDER BY 1", " Order by 1" or none.
std::optional<GroupText> ReadGroupText(std::string_view sql, const IsKeyword& isKeyword) {
    TextReader r(sql, isKeyword);
    GroupText g;
    std::string lengthAgain, fieldAgain;
    long again = 0;
    if (!(r.Literal("SELECT SUBSTR(") && r.Identifier(g.field) && r.Literal(",1,") && r.Length(g.lengthText, g.length) &&
          r.Literal(") AS ID,COUNT(*) FROM ") && r.Identifier(g.table) && r.Literal(" GROUP BY SUBSTR(") &&
          r.Identifier(fieldAgain) && r.Literal(",1,") && r.Length(lengthAgain, again) && r.Literal(")")))
        return std::nullopt;
    if (fieldAgain != g.field || lengthAgain != g.lengthText) return std::nullopt;
    if (r.Literal(" ORDER BY 1")) g.ending = GroupEnding::OrderBy1;
    else if (r.Literal(" Order by 1")) g.ending = GroupEnding::OrderBy1MixedCase;
    if (!r.AtEnd()) return std::nullopt;
    return g;
}

}  // namespace DialogTexts
