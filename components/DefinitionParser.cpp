/*
 * Reads a dialog definition in one pass of recursive descent and builds a tree of objects,
 * properties and values. ParseObject calls itself for nested objects and ParseProperty for
 * settings, whose values ParseValue tells apart by their first character. All methods advance the
 * shared pos_, and the first error throws, so no partial tree is returned.
 */
#include "components/DefinitionParser.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    DefinitionObject ParseRoot() {
        DefinitionObject root = ParseObject();
        SkipBlanks();
        if (pos_ < text_.size()) Fail("text after the last \"end\"");
        return root;
    }

private:
    // Borrowed, not copied: the caller's text must stay valid while the parser runs.
    std::string_view text_;
    size_t pos_ = 0;
    // Only SkipBlanks advances this. That is enough because names, numbers and strings cannot
    // contain a line break.
    int line_ = 1;

    [[noreturn]] void Fail(const std::string& what) const {
        throw Exception("Dialog definition, line " + std::to_string(line_) + ": " + what);
    }

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') { ++line_; ++pos_; }
            else if (c == ' ' || c == '\t' || c == '\r') ++pos_;
            else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else break;
        }
    }

    bool AtEnd() { SkipBlanks(); return pos_ >= text_.size(); }
    // The zero at the end of the text equals none of the characters callers look for, so they need
    // no separate end test.
    char Peek() { SkipBlanks(); return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    // Dots are taken after the first character, so Font.Height is one name. Callers also use this
    // to step over a keyword that NextWordIs has recognised.
    std::string Name() {
        SkipBlanks();
        size_t start = pos_;
        while (pos_ < text_.size() && (IsNameChar(text_[pos_]) || (pos_ > start && text_[pos_] == '.')))
            ++pos_;
        if (pos_ == start) Fail("expected a name");
        return std::string(text_.substr(start, pos_ - start));
    }

    // Looks ahead without consuming the word. The character after it is checked too, so a property
    // called EndColor is not taken for "end".
    bool NextWordIs(const char* word) {
        SkipBlanks();
        size_t n = std::char_traits<char>::length(word);
        if (pos_ + n > text_.size() || !SameText(text_.substr(pos_, n), word)) return false;
        return pos_ + n == text_.size() || !IsNameChar(text_[pos_ + n]);
    }

    DefinitionObject ParseObject() {
        if (!NextWordIs("object")) Fail("expected \"object\"");
        DefinitionObject object;
        object.line = line_;
        Name();  // the keyword
        object.name = Name();
        Expect(':');
        object.className = Name();
        for (;;) {
            // Tested before anything else, so that a truncated text names the innermost open
            // object instead of failing on a missing property name.
            if (AtEnd()) Fail("missing \"end\" of " + object.name);
            if (NextWordIs("end")) { Name(); return object; }
            if (NextWordIs("object")) { object.children.push_back(ParseObject()); continue; }
            object.properties.push_back(ParseProperty());
        }
    }

    DefinitionProperty ParseProperty() {
        DefinitionProperty property;
        // Callers have already skipped the blanks, so this is the line of the property's name.
        property.line = line_;
        property.name = Name();
        Expect('=');
        property.value = ParseValue();
        return property;
    }

    DefinitionValue ParseValue() {
        char c = Peek();
        DefinitionValue value;
        if (c == '\'' || c == '#') {
            value.kind = DefinitionValue::Kind::String;
            value.text = ParseString();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            ParseNumber(value);
        } else if (c == '[') {
            value.kind = DefinitionValue::Kind::Set;
            ++pos_;
            // A comma before the closing bracket is accepted: after [a,] the loop sees ']' and
            // stops with one item.
            while (Peek() != ']') {
                DefinitionValue item;
                item.kind = DefinitionValue::Kind::Identifier;
                item.text = Name();
                value.items.push_back(item);
                if (Peek() == ',') ++pos_;
                else if (Peek() != ']') Fail("expected ',' or ']'");
            }
            ++pos_;
        } else if (c == '(') {
            value.kind = DefinitionValue::Kind::List;
            ++pos_;
            // List items follow one another without separators and may be of any kind, nested
            // lists included: (1 'a' (2)) gives three.
            while (Peek() != ')') {
                if (AtEnd()) Fail("missing ')'");
                value.items.push_back(ParseValue());
            }
            ++pos_;
        } else if (c == '<') {
            value.kind = DefinitionValue::Kind::Collection;
            ++pos_;
            while (Peek() != '>') {
                if (!NextWordIs("item")) Fail("expected \"item\"");
                Name();
                std::vector<DefinitionProperty> item;
                while (!NextWordIs("end")) {
                    if (AtEnd()) Fail("missing \"end\" of an item");
                    item.push_back(ParseProperty());
                }
                Name();
                value.collection.push_back(std::move(item));
            }
            ++pos_;
        } else if (IsNameChar(c)) {
            // Digits were caught above, so this starts with a letter or an underscore. Words such
            // as True stay plain identifiers here.
            value.kind = DefinitionValue::Kind::Identifier;
            value.text = Name();
        } else {
            Fail("expected a value");
        }
        return value;
    }

    // A dot or an exponent letter makes the number a Float: 12 is an Integer, 1.5 and 1e3 are
    // Floats. An integer beyond 64 bits is clamped to the nearest limit by strtoll.
    void ParseNumber(DefinitionValue& value) {
        size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        bool isFloat = false;
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
                text_[pos_] == 'e' || text_[pos_] == 'E')) {
            if (!std::isdigit(static_cast<unsigned char>(text_[pos_]))) isFloat = true;
            ++pos_;
        }
        std::string digits(text_.substr(start, pos_ - start));
        if (digits == "-") Fail("expected a number");
        if (isFloat) {
            value.kind = DefinitionValue::Kind::Float;
            value.number = std::strtod(digits.c_str(), nullptr);
        } else {
            value.kind = DefinitionValue::Kind::Integer;
            value.integer = std::strtoll(digits.c_str(), nullptr, 10);
        }
    }

    // 'text' pieces and #code characters may follow each other: 'a'#13#10'b'.
    std::string ParseString() {
        // Blanks are not skipped between pieces, so pieces must touch to form one string: in a
        // list, 'a' 'b' is two items.
        std::string out;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    // A line break inside the quotes is an error; one that belongs to the text is
                    // written as codes.
                    if (pos_ >= text_.size() || text_[pos_] == '\n') Fail("unterminated string");
                    char c = text_[pos_++];
                    if (c == '\'') {
                        // A doubled quote stands for one quote: 'it''s' yields it's.
                        if (pos_ < text_.size() && text_[pos_] == '\'') { out += '\''; ++pos_; }
                        else break;
                    } else {
                        out += c;
                    }
                }
            } else if (pos_ < text_.size() && text_[pos_] == '#') {
                ++pos_;
                size_t start = pos_;
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
                if (start == pos_) Fail("expected a character code after '#'");
                AppendUtf8(out, std::strtoul(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr, 10));
            } else {
                return out;
            }
        }
    }

    // Encodes a character code as one, two or three bytes: #233 (0xE9) becomes C3 A9, and #8364
    // (0x20AC) becomes E2 82 AC.
    static void AppendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else {
            out += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
};

}  // namespace

DefinitionObject ParseDefinition(std::string_view text) {
    // Left in place, the mark would make ParseObject fail, as it is neither a blank nor the word
    // "object".
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) text.remove_prefix(3);  // BOM
    return Parser(text).ParseRoot();
}
