// The server DLL's entry points: the class factory, DllGetClassObject, DllCanUnloadNow and the
// self-registration (DllRegisterServer / DllUnregisterServer).
#include "server/com/Module.h"

#include <objbase.h>

#include <string>

#include "server/com/AppServer.h"
#include "server/odbc/OdbcConnectionPool.h"
#include "server/com/ServerIds.h"

namespace {

HMODULE module = nullptr;
LONG moduleRefs = 0;  // live objects and server locks

class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory: its references keep the module as long as they are held.
    ULONG STDMETHODCALLTYPE AddRef() override { ModuleAddRef(); return 2; }
    ULONG STDMETHODCALLTYPE Release() override { ModuleRelease(); return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out) *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return CreateAppServer(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) ModuleAddRef();
        else ModuleRelease();
        return S_OK;
    }
};

ClassFactory factory;

// --- Registration ---------------------------------------------------------------------------

LSTATUS SetValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LSTATUS rc = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                   &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return rc;
}

std::wstring GetValue(HKEY root, const std::wstring& path) {
    wchar_t buffer[256];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
    return buffer;
}

// Whether the other bitness's view of the registry still has the class's server: Windows shares
// a ProgID's key between the 32-bit and the 64-bit view, but keeps a class's key apart in each.
// On 32-bit Windows there is one view, this one.
bool OtherViewHasServer(const std::wstring& clsidKey) {
#ifdef _WIN64
    const REGSAM otherView = KEY_WOW64_32KEY;
#else
    const REGSAM otherView = KEY_WOW64_64KEY;
#endif
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, (clsidKey + L"\\InprocServer32").c_str(), 0, KEY_READ | otherView, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

}  // namespace

HMODULE ServerModule() { return module; }

std::wstring ServerModulePath() {
    std::wstring path(32768, L'\0');
    DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

std::wstring ServerModuleFolder() {
    std::wstring path = ServerModulePath();
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void ModuleAddRef() { ::InterlockedIncrement(&moduleRefs); }
void ModuleRelease() { ::InterlockedDecrement(&moduleRefs); }

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_OmbrixCore) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
}

// Once no object is alive the DLL may go: the connections kept for the next object close first
// (here, on the caller's thread; never while the DLL is being unloaded).
HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    if (moduleRefs != 0) return S_FALSE;
    OdbcConnectionPool::Close();
    return S_OK;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + kOmbrixCoreClsidText;
    const std::wstring progId = kOmbrixCoreProgId;
    LSTATUS rc = ERROR_SUCCESS;
    auto set = [&](const std::wstring& path, const wchar_t* name, const std::wstring& value) {
        if (rc == ERROR_SUCCESS) rc = SetValue(HKEY_CLASSES_ROOT, path, name, value);
    };
    set(progId, nullptr, L"Ombrix application server");
    set(progId + L"\\CLSID", nullptr, kOmbrixCoreClsidText);
    set(clsidKey, nullptr, L"Ombrix application server");
    set(clsidKey + L"\\ProgID", nullptr, progId);
    set(clsidKey + L"\\InprocServer32", nullptr, ServerModulePath());
    set(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + kOmbrixCoreClsidText;
    const std::wstring progId = kOmbrixCoreProgId;
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, (clsidKey + L"\\InprocServer32").c_str());
    ::RegDeleteKeyW(HKEY_CLASSES_ROOT, (clsidKey + L"\\ProgID").c_str());
    LSTATUS rc = ::RegDeleteKeyW(HKEY_CLASSES_ROOT, clsidKey.c_str());
    // The ProgID goes only while it still names this class, and no server of the other bitness
    // registered beside this one still needs it; then from both views (a system that keeps a
    // ProgID apart in each view, as Wine does, would keep the other's otherwise).
    if (GetValue(HKEY_CLASSES_ROOT, progId + L"\\CLSID") == kOmbrixCoreClsidText && !OtherViewHasServer(clsidKey)) {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            ::RegDeleteKeyExW(HKEY_CLASSES_ROOT, (progId + L"\\CLSID").c_str(), view, 0);
            ::RegDeleteKeyExW(HKEY_CLASSES_ROOT, progId.c_str(), view, 0);
        }
    }
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // extern "C"
