#include "VandrelCheck/ServerRegistration.h"

#include <windows.h>
#include <objbase.h>

namespace {

// The value of `name` (nullptr: the default value) under HKCR\key in one view of the registry.
bool ReadClassesValue(const std::wstring& key, const wchar_t* name, REGSAM view, std::wstring& value) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[2048];
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    LONG status = ::RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(handle);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    buffer[size / sizeof(wchar_t)] = L'\0';
    value = buffer;
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[2048];
        DWORD n = ::ExpandEnvironmentStringsW(buffer, expanded, 2048);
        if (n > 0 && n <= 2048) value = expanded;
    }
    return true;
}

#ifdef _WIN64
constexpr REGSAM kOwnView = KEY_WOW64_64KEY, kOtherView = KEY_WOW64_32KEY;
#else
constexpr REGSAM kOwnView = KEY_WOW64_32KEY, kOtherView = KEY_WOW64_64KEY;
#endif

}  // namespace

ServerRegistration FindServerRegistration(const wchar_t* progId) {
    ServerRegistration found;
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(progId, &clsid))) return found;
    wchar_t text[64];
    ::StringFromGUID2(clsid, text, 64);
    found.clsid = text;
    std::wstring inproc = L"CLSID\\" + found.clsid + L"\\InprocServer32";
    if (ReadClassesValue(inproc, nullptr, kOwnView, found.dllPath) && !found.dllPath.empty()) {
        ReadClassesValue(inproc, L"ThreadingModel", kOwnView, found.threadingModel);
        found.state = ServerRegistration::State::Registered;
        return found;
    }
    std::wstring elsewhere;
    found.state = ReadClassesValue(inproc, nullptr, kOtherView, elsewhere) && !elsewhere.empty()
                      ? ServerRegistration::State::OnlyInOtherView
                      : ServerRegistration::State::NoClass;
    return found;
}
