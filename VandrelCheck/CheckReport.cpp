#include "VandrelCheck/CheckReport.h"

#include <cstdio>

#include "platform/CodePage.h"

void CheckReport::Ok(const std::string& subject, const std::string& finding) { Print("OK  ", subject, finding, ""); }

void CheckReport::Warn(const std::string& subject, const std::string& finding, const std::string& mend) {
    ++warnings_;
    Print("WARN", subject, finding, mend);
}

void CheckReport::Fail(const std::string& subject, const std::string& finding, const std::string& mend) {
    ++failures_;
    Print("FAIL", subject, finding, mend);
}

// The findings are UTF-8 (paths, the server's messages); the console shows the ANSI code page.
void CheckReport::Print(const char* status, const std::string& subject, const std::string& finding,
                        const std::string& mend) {
    std::string line = std::string(status) + "  " + subject + ": " + finding;
    if (!mend.empty()) line += " Mend: " + mend;
    std::printf("%s\n", AnsiFromUtf8(line).c_str());
    std::fflush(stdout);
}
