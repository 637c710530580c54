#include "server/odbc/ConnectionText.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length of a password key ("pwd" or "password", then blanks and '=') at `at`, or 0.
size_t PasswordKeyAt(std::string_view s, size_t at) {
    if (at > 0) {
        char before = s[at - 1];
        bool separated = before == ';' || before == ' ' || before == '\t' || before == '\r' || before == '\n' ||
                         before == '{' || before == '(' || before == '"' || before == '\'';
        if (!separated) return 0;
    }
    for (std::string_view key : {std::string_view("password"), std::string_view("pwd")}) {
        if (s.size() - at < key.size()) continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i) same = Lower(s[at + i]) == key[i];
        if (!same) continue;
        size_t i = at + key.size();
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i < s.size() && s[i] == '=') return i + 1 - at;
    }
    return 0;
}

// Where a value that starts at `at` ends: a braced value at its closing brace ("}}" stands for
// a brace inside), any other at the next semicolon or line end.
size_t ValueEnd(std::string_view s, size_t at) {
    size_t i = at;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size() && s[i] == '{') {
        for (++i; i < s.size(); ++i) {
            if (s[i] != '}') continue;
            if (i + 1 < s.size() && s[i + 1] == '}') { ++i; continue; }
            return i + 1;
        }
        return s.size();
    }
    while (i < s.size() && s[i] != ';' && s[i] != '\n' && s[i] != '\r') ++i;
    return i;
}

}  // namespace

std::string MaskPasswords(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t key = PasswordKeyAt(s, i);
        if (key == 0) {
            out += s[i++];
            continue;
        }
        out.append(s.substr(i, key));
        out += "***";
        i = ValueEnd(s, i + key);
    }
    return out;
}
