// Self-registration of the built OmbrixServer.dll: DllRegisterServer writes the ProgID, the
// class and its in-process server (apartment threaded); COM then finds the server by ProgID;
// DllUnregisterServer takes it all away again. The registration this test found is put back.
#include <gtest/gtest.h>

#include <string>

#include "server/com/ServerIds.h"
#include "tests/server/ServerTestSupport.h"

namespace {

// Reads a string value below HKEY_CLASSES_ROOT; a null name means the key's default value. An
// absent key, a value that is not REG_SZ or one too long for the buffer gives "(missing)", so a
// comparison fails with readable text.
std::wstring ReadKey(const std::wstring& path, const wchar_t* name = nullptr) {
    wchar_t buffer[1024];
    // RegGetValueW counts in bytes, not characters, and ends the string with a null itself.
    DWORD size = sizeof buffer;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return L"(missing)";
    return buffer;
}

bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// Windows paths ignore letter case, so the test lowers both sides before it compares the DLL's
// path.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(::towlower(c));
    return s;
}

}  // namespace

TEST(ServerRegistration, RegisterFindByProgIdUnregister) {
    // A single-threaded apartment matches the class's "Apartment" model, so COM creates the object
    // on this thread without a proxy. S_FALSE, for a thread already initialised, also passes.
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + kOmbrixCoreClsidText;
    // Must be read before registerServer() runs, which creates this very key.
    const bool wasRegistered = KeyExists(clsidKey);
    const std::wstring dll = BuiltServerDll();
    HMODULE module = ::LoadLibraryW(dll.c_str());
    ASSERT_NE(module, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    // The entry points are called directly, so the test needs no regsvr32 process.
    auto registerServer = reinterpret_cast<Entry>(::GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<Entry>(::GetProcAddress(module, "DllUnregisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);
    ASSERT_NE(::GetProcAddress(module, "DllCanUnloadNow"), nullptr);

    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(ReadKey(L"Ombrix.OmbrixCore\\CLSID"), kOmbrixCoreClsidText);
    EXPECT_EQ(ReadKey(clsidKey + L"\\ProgID"), L"Ombrix.OmbrixCore");
    EXPECT_EQ(Lower(ReadKey(clsidKey + L"\\InprocServer32")), Lower(dll));
    EXPECT_EQ(ReadKey(clsidKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");

    CLSID clsid{};
    // Goes through the ProgID's CLSID subkey, so it fails if only the class half was written.
    ASSERT_EQ(::CLSIDFromProgID(L"Ombrix.OmbrixCore", &clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_OmbrixCore);
    {
        // The inner block drops the interface pointers and the variant while the DLL is still
        // loaded and COM initialised; a release after FreeLibrary could call into unmapped code.
        ComPtr<IDispatch> server;
        ASSERT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, server.OutVoid()), S_OK);
        ComPtr<IAppServer> appServer;
        ASSERT_EQ(server.As(appServer, IID_IAppServer), S_OK);
        Variant names;
        EXPECT_EQ(appServer->AS_GetProviderNames(names.Get()), S_OK);
        EXPECT_EQ(names.Type(), VT_ARRAY | VT_VARIANT);
    }

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(clsidKey));
    EXPECT_FALSE(KeyExists(L"Ombrix.OmbrixCore"));
    // With the ProgID key gone, the lookup itself has to fail, not only the direct key checks.
    EXPECT_NE(::CLSIDFromProgID(L"Ombrix.OmbrixCore", &clsid), S_OK);
    EXPECT_EQ(unregisterServer(), S_OK);  // twice is harmless

    if (wasRegistered) EXPECT_EQ(registerServer(), S_OK);
    ::CoFreeUnusedLibraries();
    ::FreeLibrary(module);
    ::CoUninitialize();
}
