#pragma once
// The request log: one line per AS_GetRecords request, appended to a file (see README.md).
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/Win32Handle.h"

class RequestLog {
public:
    explicit RequestLog(std::wstring path) : path_(std::move(path)) {}
    bool Enabled() const { return !path_.empty(); }
    // outcome: "rows=N" or "error=message" (UTF-8). A log that cannot be written is skipped.
    void Write(const SYSTEMTIME& at, std::wstring_view provider, long count, long options,
               std::wstring_view command, std::string_view outcome, double milliseconds);

private:
    std::wstring path_;
    // Opened at the first line and kept with the server object: under Wine opening and closing
    // the file for each line cost 0.15 ms a request, against 0.02 for the write alone.
    UniqueHandle file_;
};
