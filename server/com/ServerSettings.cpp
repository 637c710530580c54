#include "server/com/ServerSettings.h"

#include <windows.h>

#include "platform/CodePage.h"
#include "server/com/Module.h"

namespace {

std::wstring ReadValue(const std::wstring& ini, const wchar_t* key) {
    std::wstring buffer(4096, L'\0');
    DWORD n = ::GetPrivateProfileStringW(L"Server", key, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                         ini.c_str());
    buffer.resize(n);
    // Blanks around the value are not part of it.
    size_t first = buffer.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    size_t last = buffer.find_last_not_of(L" \t");
    return buffer.substr(first, last - first + 1);
}

bool IsAbsolute(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return true;             // C:\... (or C:name, taken as given)
    return !path.empty() && (path[0] == L'\\' || path[0] == L'/');  // \\server\share, \path
}

std::wstring Resolve(const std::wstring& path) {
    return IsAbsolute(path) ? path : ServerModuleFolder() + path;
}

// A whole number (of `unit`) from low to high; a missing value keeps `seconds`, a wrong one is
// the settings' problem.
void ReadWhole(const std::wstring& ini, const wchar_t* key, unsigned low, unsigned high, unsigned& seconds,
               std::string& problem, const char* unit = "seconds") {
    const std::wstring text = ReadValue(ini, key);
    if (text.empty()) return;
    unsigned long value = 0;
    bool whole = text.size() <= 9;
    for (wchar_t c : text) {
        whole = whole && c >= L'0' && c <= L'9';
        if (whole) value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (whole && value >= low && value <= high) {
        seconds = static_cast<unsigned>(value);
        return;
    }
    if (problem.empty())
        problem = "The setting " + Utf8FromWide(key) + "=" + Utf8FromWide(text) + " in " + Utf8FromWide(ini) +
                  " is not a whole number of " + unit + " from " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

ServerSettings ReadServerSettings() {
    ServerSettings s;
    std::wstring dll = ServerModulePath();
    size_t slash = dll.find_last_of(L"\\/");
    size_t dot = dll.find_last_of(L'.');
    s.iniPath = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? dll.substr(0, dot) : dll) +
                L".ini";
    std::wstring database = ReadValue(s.iniPath, L"Database");
    s.databasePath = Resolve(database.empty() ? L"products.db" : database);
    std::wstring log = ReadValue(s.iniPath, L"RequestLog");
    if (!log.empty()) s.requestLogPath = Resolve(log);
    s.connection = ReadValue(s.iniPath, L"Connection");
    ReadWhole(s.iniPath, L"QueryTimeout", 1, 86400, s.limits.querySeconds, s.problem);
    ReadWhole(s.iniPath, L"LockTimeout", 0, 3600, s.limits.lockSeconds, s.problem);
    ReadWhole(s.iniPath, L"ReadConnections", 1, 8, s.limits.readConnections, s.problem, "connections");
    return s;
}
