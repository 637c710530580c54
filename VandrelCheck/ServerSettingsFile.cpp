#include "VandrelCheck/ServerSettingsFile.h"

#include <windows.h>

namespace {

std::wstring Trimmed(std::wstring text) {
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring ReadValue(const std::wstring& ini, const wchar_t* key) {
    std::wstring buffer(4096, L'\0');
    DWORD n = ::GetPrivateProfileStringW(L"Server", key, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                         ini.c_str());
    buffer.resize(n);
    return Trimmed(buffer);
}

bool IsAbsolute(const std::wstring& path) {
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

}  // namespace

ServerSettingsFile ReadServerSettingsFile(const std::wstring& serverDllPath) {
    ServerSettingsFile settings;
    size_t slash = serverDllPath.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : serverDllPath.substr(0, slash + 1);
    size_t dot = serverDllPath.find_last_of(L'.');
    settings.path = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)
                         ? serverDllPath.substr(0, dot)
                         : serverDllPath) +
                    L".ini";
    settings.exists = ::GetFileAttributesW(settings.path.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::wstring database = ReadValue(settings.path, L"Database");
    if (database.empty()) database = L"products.db";
    settings.databasePath = IsAbsolute(database) ? database : folder + database;
    settings.connection = ReadValue(settings.path, L"Connection");
    // Every other key of the section, shown as the file has it.
    std::wstring keys(32768, L'\0');
    DWORD n = ::GetPrivateProfileStringW(L"Server", nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()),
                                         settings.path.c_str());
    for (size_t at = 0; at < n && keys[at];) {
        std::wstring key = keys.c_str() + at;
        at += key.size() + 1;
        if (_wcsicmp(key.c_str(), L"Database") == 0 || _wcsicmp(key.c_str(), L"Connection") == 0) continue;
        settings.others.emplace_back(key, ReadValue(settings.path, key.c_str()));
    }
    return settings;
}
