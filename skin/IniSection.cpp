/*
 * Keeps a section's keys as a plain list searched from the front, with all name matching resting
 * on one ASCII-only case fold.
 */
#include "skin/IniSection.h"

#include <algorithm>

namespace {
// Bytes outside A to Z pass through unchanged, so matching does not depend on the locale and
// accented letters match only byte for byte.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool IniNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// Folds as IniNamesEqual does, so a map ordered by this treats two names as one key exactly when
// that function calls them equal.
bool IniNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

void IniSection::Set(std::string_view key, std::string_view value) {
    for (auto& entry : entries_) {
        if (IniNamesEqual(entry.first, key)) {
            entry.second = std::string(value);
            return;
        }
    }
    entries_.emplace_back(std::string(key), std::string(value));
}

// The pointer refers into entries_; a later Set can change the text or, by appending, leave the
// pointer dangling.
const std::string* IniSection::Find(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (IniNamesEqual(entry.first, key)) return &entry.second;
    }
    return nullptr;
}

std::string IniSection::Get(std::string_view key, std::string_view fallback) const {
    const std::string* value = Find(key);
    return value ? *value : std::string(fallback);
}
