/*
 * Reads INI text into ordered sections and writes it back. Parse handles one line at a time, and
 * Section finds or creates the target, so a repeated header continues the earlier section.
 * Comments and blank lines are not kept, so ToText gives a normalized text.
 */
#include "skin/IniDocument.h"

#include "platform/Exception.h"

namespace {

// Carriage returns count as blanks, which lets Parse split at \n alone and still accept CRLF
// files.
std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

[[noreturn]] void LineError(size_t lineNumber, const std::string& what) {
    throw Exception("Skin description, line " + std::to_string(lineNumber) + ": " + what);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    IniSection* current = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then passes the text's length and ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here as well, so the line has at least two characters when they are
            // cut off below.
            if (line.back() != ']') LineError(lineNumber, "section header without ']'");
            // Set anew at each header, so no pointer from before a section was appended is used
            // afterwards.
            current = &doc.Section(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first equals sign splits the line: a=b=c gives key a with value b=c. An empty value
        // is allowed, an empty key is not.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) LineError(lineNumber, "expected key=value");
        if (!current) LineError(lineNumber, "key outside any section");
        std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) LineError(lineNumber, "empty key");
        current->Set(key, Trim(line.substr(equals + 1)));
    }
    return doc;
}

std::string IniDocument::ToText() const {
    std::string text;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // Separates sections with a blank line, without one at the start.
        if (i > 0) text += "\r\n";
        text += "[" + sections_[i].Name() + "]\r\n";
        for (const auto& [key, value] : sections_[i].Entries()) text += key + "=" + value + "\r\n";
    }
    return text;
}

const IniSection* IniDocument::Find(std::string_view section) const {
    for (const auto& s : sections_) {
        if (IniNamesEqual(s.Name(), section)) return &s;
    }
    return nullptr;
}

// Unlike Find, this adds a missing section at the end, so merely asking for one changes the
// document.
IniSection& IniDocument::Section(std::string_view section) {
    for (auto& s : sections_) {
        if (IniNamesEqual(s.Name(), section)) return s;
    }
    sections_.emplace_back(std::string(section));
    return sections_.back();
}

// A missing section and a missing key both lead to the fallback, so callers cannot tell them
// apart.
std::string IniDocument::Get(std::string_view section, std::string_view key,
                             std::string_view fallback) const {
    const IniSection* s = Find(section);
    return s ? s->Get(key, fallback) : std::string(fallback);
}
