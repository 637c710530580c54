#include "tools/dialogbench/ServerCopy.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "server/com/ServerIds.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    // With no separator find_last_of gives npos, and npos + 1 is 0, so the result is an empty
    // string; otherwise the trailing separator is kept and a file name can be appended directly.
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw Exception(what);
}

}  // namespace

// Loads the copy at the first object it is asked for, then hands every request to the copy's
// own class object.
class ServerCopy::LoadingFactory : public IClassFactory {
public:
    explicit LoadingFactory(ServerCopy& copy) : copy_(copy) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!copy_.factory_) {
            try {
                copy_.Load();
            } catch (const Exception& e) {
                std::fprintf(stderr, "%s\n", e.Message().c_str());
                return E_FAIL;
            }
        }
        return copy_.factory_->CreateInstance(outer, iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    ServerCopy& copy_;
    ULONG references_ = 1;
};

void ServerCopy::Load() {
    module_ = ::LoadLibraryW(dll_.c_str());
    Check(module_ != nullptr, "cannot load the server copy");
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(::GetProcAddress(module_, "DllGetClassObject"));
    Check(get && SUCCEEDED(get(CLSID_OmbrixCore, IID_IClassFactory, factory_.OutVoid())), "no class object");
}

ServerCopy::ServerCopy(const std::wstring& database, const std::wstring& folder, const std::wstring& requestLog,
                       const std::wstring& connection, Loading loading) {
    dll_ = folder + L"OmbrixServer.dll";
    ini_ = folder + L"OmbrixServer.ini";
    Check(::CopyFileW((ProgramFolder() + L"OmbrixServer.dll").c_str(), dll_.c_str(), FALSE),
          "cannot copy OmbrixServer.dll (build the server beside this program)");
    std::string ini = "[Server]\r\n";
    ini += connection.empty() ? "Database=" + Utf8FromWide(database) : "Connection=" + Utf8FromWide(connection);
    ini += "\r\n";
    if (!requestLog.empty()) ini += "RequestLog=" + Utf8FromWide(requestLog) + "\r\n";
    // More settings for a comparison (VANDREL_BENCH_SETTINGS="ReadConnections=6;QueryTimeout=60").
    if (const char* more = std::getenv("VANDREL_BENCH_SETTINGS")) {
        for (std::string rest = more; !rest.empty();) {
            const size_t end = rest.find(';');
            ini += rest.substr(0, end) + "\r\n";
            rest = end == std::string::npos ? "" : rest.substr(end + 1);
        }
    }
    HANDLE f = ::CreateFileW(ini_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(f != INVALID_HANDLE_VALUE, "cannot write the settings file");
    DWORD written = 0;
    ::WriteFile(f, ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
    ::CloseHandle(f);
    if (loading == Loading::Now) {
        Load();
        registered_ = factory_;
    } else {
        registered_ = ComPtr<IClassFactory>::Attach(new LoadingFactory(*this));
    }
    Check(SUCCEEDED(::CoRegisterClassObject(CLSID_OmbrixCore, registered_.Get(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie_)),
          "CoRegisterClassObject failed");
}

ServerCopy::~ServerCopy() {
    ::CoRevokeClassObject(cookie_);
    registered_.Reset();
    factory_.Reset();
    if (module_) ::FreeLibrary(module_);
    ::DeleteFileW(dll_.c_str());
    ::DeleteFileW(ini_.c_str());
}

ServerFolder::ServerFolder(const wchar_t* prefix) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + prefix + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

// RemoveDirectoryW removes only an empty folder.
ServerFolder::~ServerFolder() { ::RemoveDirectoryW(path_.c_str()); }

ComPtr<IAppServer> NewServerObject() {
    ComPtr<IAppServer> server;
    Check(SUCCEEDED(::CoCreateInstance(CLSID_OmbrixCore, nullptr, CLSCTX_INPROC_SERVER, IID_IAppServer, server.OutVoid())),
          "cannot create the server");
    return server;
}

int RunWithCom(const char* program, const std::function<void()>& body) {
    // S_FALSE, for a thread already initialised, also passes and is balanced by the CoUninitialize
    // below.
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int status = 0;
    try {
        body();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.Message().c_str());
        status = 1;
    }
    ::CoUninitialize();
    return status;
}
