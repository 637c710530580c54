#include "tools/soakbench/ApartmentServer.h"

#include "platform/Exception.h"
#include "server/com/ServerIds.h"

ApartmentServer::ApartmentServer(const std::wstring& dll) {
    HMODULE module = ::GetModuleHandleW(dll.c_str());
    if (!module) throw Exception("the server copy is not loaded");
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(::GetProcAddress(module, "DllGetClassObject"));
    if (!get || FAILED(get(CLSID_OmbrixCore, IID_IClassFactory, factory_.OutVoid())))
        throw Exception("the server copy gives no class object");
    if (FAILED(::CoRegisterClassObject(CLSID_OmbrixCore, factory_.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &cookie_)))
        throw Exception("CoRegisterClassObject failed on a reader thread");
}

ApartmentServer::~ApartmentServer() {
    ::CoRevokeClassObject(cookie_);
    factory_.Reset();
}
