#pragma once
// A real COM application server for the connection's tests, registered in the test process
// with CoRegisterClassObject. It records every AS_GetRecords call and answers with a prepared
// packet or refuses with a description (through IErrorInfo on the vtable path, EXCEPINFO on the
// late-bound one). With `dispatchOnly` it does not admit to IAppServer, so callers must go
// through IDispatch::Invoke.
#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Variant.h"
#include "protocol/IAppServer.h"

// One recorded call. VT_ILLEGAL in a type field means that the caller passed a null pointer, which
// keeps this apart from a variant that was passed but is VT_EMPTY.
struct ServerCall {
    std::wstring provider;
    long count = 0;
    long options = 0;
    std::wstring commandText;
    VARTYPE paramsType = VT_ILLEGAL;
    VARTYPE ownerDataType = VT_ILLEGAL;
};

// What every object of the class shares: the script of answers and the record of calls.
struct ServerScript {
    // Read when an interface is requested, so a change affects later QueryInterface calls but not
    // pointers a caller already holds.
    bool dispatchOnly = false;
    bool noDispatch = false;           // not even IDispatch
    std::vector<uint8_t> packet;       // the answer to every open
    bool refuse = false;
    std::wstring refusal;              // the description of a refusal
    std::vector<ServerCall> calls;
    int liveObjects = 0;
};

class TestAppServer : public IAppServer, public ISupportErrorInfo {
public:
    // The constructor and destructor keep the script's count of live objects, by which tests
    // detect a reference that was not released.
    explicit TestAppServer(ServerScript& script) : script_(script) { ++script_.liveObjects; }
    virtual ~TestAppServer() { --script_.liveObjects; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown has to give the same pointer at each request, since COM compares these pointers
        // for identity. The cast goes through IDispatch because the class inherits IUnknown twice,
        // and a direct cast would be ambiguous.
        if (iid == IID_IUnknown || (iid == IID_IDispatch && !script_.noDispatch)) *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IAppServer && !script_.dispatchOnly) *out = static_cast<IAppServer*>(this);
        else if (iid == IID_ISupportErrorInfo) *out = static_cast<ISupportErrorInfo*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first: after the delete, refs_ no longer exists and could not be
        // returned.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        // Tells callers that error information found after a failed IAppServer call was really set
        // by that call; they may ignore it otherwise.
        return iid == IID_IAppServer ? S_OK : S_FALSE;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        // There is no type information, and names are not resolved either, so a late-bound caller
        // must already know the dispatch identifier.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT*) override {
        if (id != DISPID_AS_GetRecords) return DISP_E_MEMBERNOTFOUND;
        // Seven arguments are those of AS_GetRecords without its last one: the answer travels in
        // the separate result pointer. Named arguments are refused because the code below relies
        // on position alone.
        if (!params || params->cArgs != 7 || params->cNamedArgs != 0) return DISP_E_BADPARAMCOUNT;
        // The index is 6 minus the position in the method: the provider is a[6], the count a[5],
        // the records out a[4], the options a[3], the command a[2], the parameters a[1] and the
        // owner data a[0]. The types must match exactly; nothing is converted.
        VARIANTARG* a = params->rgvarg;  // in reverse order
        if (a[6].vt != VT_BSTR || a[5].vt != VT_I4 || a[4].vt != (VT_BYREF | VT_I4) || a[3].vt != VT_I4 ||
            a[2].vt != VT_BSTR || a[1].vt != (VT_BYREF | VT_VARIANT) || a[0].vt != (VT_BYREF | VT_VARIANT))
            return DISP_E_TYPEMISMATCH;
        // Recorded before the refusal is decided, so tests also see the calls that failed.
        Record(a[6].bstrVal, a[5].lVal, a[3].lVal, a[2].bstrVal, a[1].pvarVal, a[0].pvarVal);
        if (Refusing(a[3].lVal)) {
            if (exception) {
                *exception = EXCEPINFO{};
                exception->scode = E_FAIL;
                // The caller takes over this string and has to free it, as is the rule for
                // EXCEPINFO.
                exception->bstrDescription = ::SysAllocStringLen(script_.refusal.data(), script_.refusal.size());
            }
            return DISP_E_EXCEPTION;
        }
        return Answer(a[3].lVal, a[4].plVal, result);
    }

    // IAppServer
    HRESULT STDMETHODCALLTYPE AS_GetRecords(BSTR provider, long count, long* recsOut, long options, BSTR command,
                                            VARIANT* params, VARIANT* ownerData, VARIANT* result) override {
        Record(provider, count, options, command, params, ownerData);
        if (Refusing(options)) {
            // Error information is built through one interface and published through another.
            // SetErrorInfo keeps its own reference for the thread, so both local ones are released
            // here.
            ICreateErrorInfo* create = nullptr;
            if (SUCCEEDED(::CreateErrorInfo(&create))) {
                create->SetDescription(const_cast<LPOLESTR>(script_.refusal.c_str()));
                IErrorInfo* info = nullptr;
                if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                    ::SetErrorInfo(0, info);
                    info->Release();
                }
                create->Release();
            }
            return E_FAIL;
        }
        return Answer(options, recsOut, result);
    }
    HRESULT STDMETHODCALLTYPE AS_ApplyUpdates(BSTR, VARIANT, long, long*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AS_DataRequest(BSTR, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AS_GetProviderNames(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AS_GetParams(BSTR, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AS_RowRequest(BSTR, VARIANT, long, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AS_Execute(BSTR, BSTR, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }

private:
    void Record(BSTR provider, long count, long options, BSTR command, VARIANT* params, VARIANT* ownerData) {
        ServerCall call;
        call.provider.assign(provider ? provider : L"", provider ? ::SysStringLen(provider) : 0);
        call.count = count;
        call.options = options;
        call.commandText.assign(command ? command : L"", command ? ::SysStringLen(command) : 0);
        call.paramsType = params ? params->vt : static_cast<VARTYPE>(VT_ILLEGAL);
        call.ownerDataType = ownerData ? ownerData->vt : static_cast<VARTYPE>(VT_ILLEGAL);
        script_.calls.push_back(call);
    }
    bool Refusing(long options) const { return script_.refuse && options != 2; }
    HRESULT Answer(long options, long* recsOut, VARIANT* result) {
        if (!result) return E_POINTER;
        ::VariantInit(result);
        if (options == 2) return S_OK;  // the reset answers nothing
        Variant::FromBytes(script_.packet.data(), script_.packet.size()).DetachTo(result);
        if (recsOut) *recsOut = 1;
        return S_OK;
    }

    ServerScript& script_;
    // Starts at 1 for the creator, which must give up this reference with Release.
    ULONG refs_ = 1;
};

class TestAppServerFactory : public IClassFactory {
public:
    explicit TestAppServerFactory(ServerScript& script) : script_(script) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack for the test's length.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new TestAppServer(script_);  // COM owns it from here: Release frees it
        // A successful query raises the count from 1 to 2, and the Release below brings it to 1,
        // held by the caller alone. When the interface is refused, the same Release takes it from
        // 1 to 0 and destroys the object.
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    ServerScript& script_;
};
