#pragma once
// An INI text as ordered sections of ordered keys. Reading accepts CR LF or LF line ends, blank
// lines and ';' comments; writing gives CR LF line ends and a blank line between sections, so a
// document written and read again is the same document.
#include "skin/IniSection.h"

#include <string>
#include <string_view>
#include <vector>

class IniDocument {
public:
    // Throws Exception naming the line for a key outside any section or a line that is neither
    // a section header nor key=value.
    static IniDocument Parse(std::string_view text);
    std::string ToText() const;

    const std::vector<IniSection>& Sections() const { return sections_; }
    const IniSection* Find(std::string_view section) const;
    // The section, created at the end when missing.
    IniSection& Section(std::string_view section);
    std::string Get(std::string_view section, std::string_view key,
                    std::string_view fallback = {}) const;

private:
    std::vector<IniSection> sections_;
};
