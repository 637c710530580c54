#pragma once
// One [section] of an INI text: its keys in the order they were read or set, looked up without
// regard to ASCII case. A key set twice keeps its first position and takes the new value.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniSection {
public:
    explicit IniSection(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

    void Set(std::string_view key, std::string_view value);
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const std::string* Find(std::string_view key) const;
    std::string Get(std::string_view key, std::string_view fallback = {}) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

// ASCII case-insensitive equality and ordering, as INI names are compared.
bool IniNamesEqual(std::string_view a, std::string_view b);
struct IniNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
