/*
 * Reads back what was appended to a tab-separated log after a remembered byte offset. Mark stores
 * the file's size before a run; SinceMark then reopens the file, reads from that offset to the
 * end, cuts the text into lines and parses each one, adding up their milliseconds. Without a Mark
 * the offset is 0, so the whole file counts.
 */
#include "tools/dialogbench/RequestLogTail.h"

#include <windows.h>

#include <cstdlib>

#include "platform/Win32Handle.h"

namespace {

UniqueHandle OpenShared(const std::string& path) {
    // All three share modes are granted, so a process that holds the log open for writing does not
    // make this open fail.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null; mapping it to null lets
    // callers test the handle as a bool.
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

double LastFieldMs(const std::string& line) {
    size_t tab = line.find_last_of('\t');
    return tab == std::string::npos ? 0.0 : std::strtod(line.c_str() + tab + 1, nullptr);
}

// The log escapes backslash, CR, LF and tab inside a field.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        // Taking the escaped character here keeps an escaped backslash from starting another
        // escape: \\n gives a backslash and an n, not a line feed.
        char c = field[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// stamp, provider, count, options, command, outcome, ms
RequestLogTail::Line ParseLine(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    RequestLogTail::Line parsed;
    parsed.ms = LastFieldMs(line);
    // A short line still yields its ms, and SinceMark still counts it as a request.
    if (fields.size() < 7) return parsed;
    parsed.provider = fields[1];
    parsed.command = Unescaped(fields[4]);
    const std::string& outcome = fields[5];
    if (outcome.rfind("rows=", 0) == 0) parsed.rows = std::atol(outcome.c_str() + 5);
    else if (outcome.rfind("error=", 0) == 0) parsed.error = Unescaped(outcome.substr(6));
    return parsed;
}

}  // namespace

RequestLogTail::RequestLogTail(std::string path) : path_(std::move(path)) {}

bool RequestLogTail::Exists() const { return static_cast<bool>(OpenShared(path_)); }

long long RequestLogTail::Size() const {
    UniqueHandle file = OpenShared(path_);
    LARGE_INTEGER size{};
    // A log that cannot be opened has size 0, so a Mark made before it exists covers it from its
    // first byte.
    if (!file || !::GetFileSizeEx(file.get(), &size)) return 0;
    return size.QuadPart;
}

void RequestLogTail::Mark() { mark_ = Size(); }

RequestLogTail::Added RequestLogTail::SinceMark() const {
    Added added;
    UniqueHandle file = OpenShared(path_);
    if (!file) return added;
    LARGE_INTEGER at;
    at.QuadPart = mark_;
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return added;
    std::string text;
    char buffer[8192];
    DWORD got = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    size_t start = 0;
    // Text after the last line feed is left out; mark_ does not move, so a later call reads that
    // line whole.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        ++added.requests;
        added.lines.push_back(ParseLine(line));
        added.serverMs += added.lines.back().ms;
    }
    return added;
}
