#pragma once
// The request log: one line per AS_GetRecords request, appended to a file (see README.md).
#include <windows.h>

#include <string>
#include <string_view>

class RequestLog {
public:
    explicit RequestLog(std::wstring path) : path_(std::move(path)) {}
    bool Enabled() const { return !path_.empty(); }
    // outcome: "rows=N" or "error=message" (UTF-8). A log that cannot be written is skipped.
    void Write(const SYSTEMTIME& at, std::wstring_view provider, long count, long options,
               std::wstring_view command, std::string_view outcome, double milliseconds) const;

private:
    std::wstring path_;
};
