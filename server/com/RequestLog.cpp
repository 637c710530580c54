#include "server/com/RequestLog.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/Win32Handle.h"
#include "server/sql/SqlText.h"

void RequestLog::Write(const SYSTEMTIME& at, std::wstring_view provider, long count, long options,
                       std::wstring_view command, std::string_view outcome, double milliseconds) {
    if (path_.empty()) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u", at.wYear, at.wMonth, at.wDay, at.wHour,
                  at.wMinute, at.wSecond, at.wMilliseconds);
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.3f", milliseconds);
    std::string line = stamp;
    line += '\t';
    line += EscapeLogField(Utf8FromWide(provider));
    line += '\t';
    line += std::to_string(count);
    line += '\t';
    line += std::to_string(options);
    line += '\t';
    line += EscapeLogField(Utf8FromWide(command));
    line += '\t';
    line += EscapeLogField(outcome);
    line += '\t';
    line += elapsed;
    line += "\r\n";
    // Appending, shared: several servers may log to one file, each line written at its end in one
    // piece. Others may read it, and rename or delete it (a log turned over) meanwhile.
    if (!file_)
        file_.reset(::CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) return;
    DWORD written = 0;
    if (!::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        file_.reset();  // tried afresh with the next line
}
