#include "server/com/AppServer.h"

#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/BStr.h"
#include "platform/ByteArray.h"
#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "platform/Exception.h"
#include "platform/Stopwatch.h"
#include "platform/Variant.h"
#include "protocol/IAppServer.h"
#include "server/com/Module.h"
#include "server/com/RequestLog.h"
#include "server/request/RequestPipeline.h"
#include "server/request/RequestWait.h"
#include "server/request/KeptResults.h"
#include "server/com/ServerIds.h"
#include "server/com/ServerSettings.h"

// Messages inside the server are UTF-8 (SQLite's own are); they become UTF-16 at the COM edge.

namespace {

// ---------------------------------------------------------------------------------------------
// The dispatch table: the seven methods with their parameters in declaration order.

enum class Arg { Text, Long, LongOut, Value, ValueInOut };

struct ParamSpec {
    const wchar_t* name;
    Arg kind;
};

struct MethodSpec {
    const wchar_t* name;
    DISPID id;
    std::vector<ParamSpec> params;
};

const std::vector<MethodSpec>& Methods() {
    static const std::vector<MethodSpec> methods = {
        {L"AS_ApplyUpdates", DISPID_AS_ApplyUpdates,
         {{L"ProviderName", Arg::Text}, {L"Delta", Arg::Value}, {L"MaxErrors", Arg::Long},
          {L"ErrorCount", Arg::LongOut}, {L"OwnerData", Arg::ValueInOut}}},
        {L"AS_GetRecords", DISPID_AS_GetRecords,
         {{L"ProviderName", Arg::Text}, {L"Count", Arg::Long}, {L"RecsOut", Arg::LongOut}, {L"Options", Arg::Long},
          {L"CommandText", Arg::Text}, {L"Params", Arg::ValueInOut}, {L"OwnerData", Arg::ValueInOut}}},
        {L"AS_DataRequest", DISPID_AS_DataRequest, {{L"ProviderName", Arg::Text}, {L"Data", Arg::Value}}},
        {L"AS_GetProviderNames", DISPID_AS_GetProviderNames, {}},
        {L"AS_GetParams", DISPID_AS_GetParams, {{L"ProviderName", Arg::Text}, {L"OwnerData", Arg::ValueInOut}}},
        {L"AS_RowRequest", DISPID_AS_RowRequest,
         {{L"ProviderName", Arg::Text}, {L"Row", Arg::Value}, {L"RequestType", Arg::Long},
          {L"OwnerData", Arg::ValueInOut}}},
        {L"AS_Execute", DISPID_AS_Execute,
         {{L"ProviderName", Arg::Text}, {L"CommandText", Arg::Text}, {L"Params", Arg::ValueInOut},
          {L"OwnerData", Arg::ValueInOut}}},
    };
    return methods;
}

bool SameName(const wchar_t* a, const wchar_t* b) {
    // Dispatch names are matched without regard to case (ASCII names only here).
    for (;; ++a, ++b) {
        wchar_t x = *a >= L'a' && *a <= L'z' ? wchar_t(*a - 32) : *a;
        wchar_t y = *b >= L'a' && *b <= L'z' ? wchar_t(*b - 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Error reporting

void SetErrorText(const std::wstring& text) {
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(::CreateErrorInfo(create.Out()))) return;
    create->SetGUID(IID_IAppServer);
    create->SetSource(const_cast<LPOLESTR>(kOmbrixCoreProgId));
    create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.As(info, IID_IErrorInfo))) ::SetErrorInfo(0, info.Get());
}

// An argument Invoke cannot use: answered with a dispatch error code, not as a failure.
class DispatchError {
public:
    DispatchError(HRESULT hr, UINT arg) : hr(hr), arg(arg) {}
    HRESULT hr;
    UINT arg;  // index in rgvarg
};

struct Failure {
    HRESULT hr;
    std::wstring text;
};

// Runs f and turns whatever it throws into an HRESULT and a message.
template <typename F>
bool Capture(F&& f, Failure& failure) {
    try {
        f();
        return true;
    } catch (const DispatchError&) {
        throw;
    } catch (const Exception& e) {
        failure = {E_FAIL, WideFromUtf8(e.Message())};
    } catch (const std::bad_alloc&) {
        failure = {E_OUTOFMEMORY, L"Out of memory"};
    } catch (const std::exception& e) {
        failure = {E_FAIL, WideFromUtf8(e.what())};
    } catch (...) {
        failure = {E_UNEXPECTED, L"Unexpected failure in the application server"};
    }
    return false;
}

template <typename F>
HRESULT Guarded(F&& f) {
    Failure failure;
    if (Capture(f, failure)) return S_OK;
    SetErrorText(failure.text);
    return failure.hr;
}

[[noreturn]] void NotSupported(const char* method) {
    throw Exception(std::string(method) + " is not supported by this application server");
}

std::wstring_view View(BSTR b) { return b ? std::wstring_view(b, ::SysStringLen(b)) : std::wstring_view(); }

// ---------------------------------------------------------------------------------------------
// Reading dispatch arguments

const VARIANT* Deref(const VARIANT* v) {
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    return v;
}

bool IsMissing(const VARIANT* v) { return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND; }

class AppServer final : public IAppServer, public ISupportErrorInfo {
public:
    AppServer()
        : settings_(ReadServerSettings()),
          log_(settings_.requestLogPath),
          pipeline_(std::make_shared<RequestPipeline>(settings_)) {
        ModuleAddRef();
        RequestPipeline::OpenAhead(pipeline_);
    }
    ~AppServer() { ModuleRelease(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAppServer) {
            *out = static_cast<IAppServer*>(this);
        } else if (iid == IID_ISupportErrorInfo) {
            *out = static_cast<ISupportErrorInfo*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = ::InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return iid == IID_IAppServer || iid == IID_IDispatch ? S_OK : S_FALSE;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        const MethodSpec* method = nullptr;
        for (const MethodSpec& m : Methods())
            if (names[0] && SameName(names[0], m.name)) method = &m;
        if (!method) return DISP_E_UNKNOWNNAME;
        ids[0] = method->id;
        // Further names are the method's parameter names: their position is their DISPID.
        HRESULT hr = S_OK;
        for (UINT i = 1; i < count; ++i) {
            for (size_t p = 0; p < method->params.size(); ++p)
                if (names[i] && SameName(names[i], method->params[p].name)) ids[i] = static_cast<DISPID>(p);
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argError) override;

    // IAppServer
    HRESULT STDMETHODCALLTYPE AS_ApplyUpdates(BSTR, VARIANT, long, long* ErrorCount, VARIANT*,
                                              VARIANT* Result) override {
        if (ErrorCount) *ErrorCount = 0;
        if (Result) ::VariantInit(Result);
        return Guarded([] { NotSupported("AS_ApplyUpdates"); });
    }
    HRESULT STDMETHODCALLTYPE AS_GetRecords(BSTR ProviderName, long Count, long* RecsOut, long Options,
                                            BSTR CommandText, VARIANT* Params, VARIANT* OwnerData,
                                            VARIANT* Result) override {
        if (Result) ::VariantInit(Result);
        if (RecsOut) *RecsOut = 0;
        return Guarded([&] { GetRecords(View(ProviderName), Count, RecsOut, Options, View(CommandText), Result); });
    }
    HRESULT STDMETHODCALLTYPE AS_DataRequest(BSTR, VARIANT, VARIANT* Result) override {
        if (Result) ::VariantInit(Result);
        return Guarded([] { NotSupported("AS_DataRequest"); });
    }
    HRESULT STDMETHODCALLTYPE AS_GetProviderNames(VARIANT* Result) override {
        if (!Result) return E_POINTER;
        ::VariantInit(Result);
        return Guarded([&] { ProviderNames(Result); });
    }
    HRESULT STDMETHODCALLTYPE AS_GetParams(BSTR, VARIANT*, VARIANT* Result) override {
        if (Result) ::VariantInit(Result);
        return Guarded([] { NotSupported("AS_GetParams"); });
    }
    HRESULT STDMETHODCALLTYPE AS_RowRequest(BSTR, VARIANT, long, VARIANT*, VARIANT* Result) override {
        if (Result) ::VariantInit(Result);
        return Guarded([] { NotSupported("AS_RowRequest"); });
    }
    HRESULT STDMETHODCALLTYPE AS_Execute(BSTR, BSTR, VARIANT*, VARIANT*, VARIANT* Result) override {
        if (Result) ::VariantInit(Result);
        return Guarded([] { NotSupported("AS_Execute"); });
    }

private:
    void GetRecords(std::wstring_view provider, long count, long* recsOut, long options, std::wstring_view command,
                    VARIANT* result);
    void ProviderNames(VARIANT* result);
    // Serves the request on a thread of the pool while this one waits painting (RequestWait):
    // the packet into result (when there is one) and its row count.
    void Serve(const std::string& text, long count, VARIANT* result, long& rows);
    // Runs a method for Invoke with its arguments in declaration order (missing ones null).
    void Call(const MethodSpec& method, std::vector<VARIANT*>& args, const DISPPARAMS& params, VARIANT* result);

    LONG refs_ = 1;
    ServerSettings settings_;
    RequestLog log_;
    std::shared_ptr<RequestPipeline> pipeline_;  // shared with the request running on it
    bool serving_ = false;  // a request is running (a paint meanwhile must not start another)
};

// What a request and the thread it runs on share: enough to end on its own when it is given up.
struct RunningRequest {
    std::shared_ptr<RequestPipeline> pipeline;
    std::string text;
    long count = 0;
    ByteArray packet;
    long rows = 0;
    Failure failure;
    bool ok = false;
};

// The database is given this long past the request's time to answer the cancel of its statement.
constexpr unsigned kGivingUpMs = 5000;

void AppServer::Serve(const std::string& text, long count, VARIANT* result, long& rows) {
    if (serving_) throw Exception("The application server is still answering this connection's last request");
    ByteArray kept;
    if (pipeline_->AnswerKept(text, count, kept, rows)) {
        if (result) kept.DetachTo(result);
        return;
    }
    auto request = std::make_shared<RunningRequest>();
    request->pipeline = pipeline_;
    request->text = text;
    request->count = count;
    const unsigned limitMs = settings_.limits.querySeconds * 1000u;
    serving_ = true;
    const bool ended = RequestWait::Run(
        [request] {
            request->ok = Capture([&] { request->pipeline->Serve(request->text, request->count, request->packet, request->rows); },
                                  request->failure);
        },
        [request] { request->pipeline->Cancel(); }, [request] { request->pipeline->Expire(); },
        {limitMs, limitMs + kGivingUpMs});
    serving_ = false;
    if (!ended) {
        // The database did not answer even its cancel: the connection stays with the request,
        // which ends it whenever it ends; the next request makes a new one.
        pipeline_ = std::make_shared<RequestPipeline>(settings_);
        RequestLimit limit;
        limit.SetLimits(settings_.limits);
        limit.Request(RequestLimit::Stop::TimedOut);
        throw Exception(limit.Failure().Message() + "; the database did not answer, so the next request connects again");
    }
    if (!request->ok) {
        if (request->failure.hr == E_OUTOFMEMORY) throw std::bad_alloc();
        throw Exception(Utf8FromWide(request->failure.text));
    }
    if (result) request->packet.DetachTo(result);
    rows = request->rows;
}

void AppServer::GetRecords(std::wstring_view provider, long count, long* recsOut, long options,
                           std::wstring_view command, VARIANT* result) {
    SYSTEMTIME at;
    ::GetLocalTime(&at);
    const Stopwatch watch;
    std::string outcome;
    Failure failure;
    bool ok = Capture(
        [&] {
            bool known = false;
            for (const wchar_t* name : kProviderNames)
                known = known || (provider.size() == wcslen(name) && SameName(std::wstring(provider).c_str(), name));
            if (!known) throw Exception("Provider not found: " + Utf8FromWide(provider));
            if (count == 0 && command.empty()) {
                // The reset a client sends when it closes: nothing to run, nothing to return.
                outcome = "rows=0";
                return;
            }
            if (!settings_.problem.empty()) throw Exception(settings_.problem);
            long rows = 0;
            Serve(Utf8FromWide(command), count, result, rows);
            if (recsOut) *recsOut = rows;
            outcome = "rows=" + std::to_string(rows);
        },
        failure);
    if (!ok) outcome = "error=" + Utf8FromWide(failure.text);
    // Memory running out: what is kept goes back before the next request needs it.
    if (!ok && failure.hr == E_OUTOFMEMORY) KeptResults::Clear();
    if (log_.Enabled()) {
        log_.Write(at, provider, count, options, command, outcome, watch.Milliseconds());
    }
    if (!ok) {
        if (failure.hr == E_OUTOFMEMORY) throw std::bad_alloc();
        throw Exception(Utf8FromWide(failure.text));
    }
}

void AppServer::ProviderNames(VARIANT* result) {
    const ULONG n = sizeof kProviderNames / sizeof *kProviderNames;
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_VARIANT, 0, n);
    if (!array) throw std::bad_alloc();
    for (LONG i = 0; i < static_cast<LONG>(n); ++i) {
        Variant name = Variant::FromWide(kProviderNames[i]);
        ::SafeArrayPutElement(array, &i, name.Get());  // copies
    }
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
}

// ---------------------------------------------------------------------------------------------
// Invoke

BSTR TextArg(VARIANT* arg, UINT index, Variant& holder) {
    const VARIANT* v = Deref(arg);
    if (v->vt == VT_BSTR) return v->bstrVal;
    if (v->vt == (VT_BYREF | VT_BSTR)) return v->pbstrVal ? *v->pbstrVal : nullptr;
    if (v->vt == VT_NULL || v->vt == VT_EMPTY) return nullptr;
    if (FAILED(::VariantChangeType(holder.Get(), const_cast<VARIANT*>(v), 0, VT_BSTR)))
        throw DispatchError(DISP_E_TYPEMISMATCH, index);
    return holder.Get()->bstrVal;
}

long LongArg(VARIANT* arg, UINT index) {
    const VARIANT* v = Deref(arg);
    if (v->vt == VT_I4) return v->lVal;
    Variant converted;
    if (FAILED(::VariantChangeType(converted.Get(), const_cast<VARIANT*>(v), 0, VT_I4)))
        throw DispatchError(DISP_E_TYPEMISMATCH, index);
    return converted.Get()->lVal;
}

// Writes an [out] long where the caller passed a reference; a value passed by value cannot
// carry it back and is left alone.
void SetLongOut(VARIANT* arg, long value) {
    if (!arg) return;
    if (arg->vt == (VT_BYREF | VT_I4) && arg->plVal) {
        *arg->plVal = value;
    } else if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal) {
        ::VariantClear(arg->pvarVal);
        arg->pvarVal->vt = VT_I4;
        arg->pvarVal->lVal = value;
    }
}

HRESULT AppServer::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                          EXCEPINFO* exception, UINT* argError) {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const MethodSpec* method = nullptr;
    for (const MethodSpec& m : Methods())
        if (m.id == id) method = &m;
    if (!method) return DISP_E_MEMBERNOTFOUND;
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    const UINT n = static_cast<UINT>(method->params.size());
    if (params->cArgs > n || params->cNamedArgs > params->cArgs) return DISP_E_BADPARAMCOUNT;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs && !params->rgdispidNamedArgs) return E_INVALIDARG;

    // Dispatch passes the arguments last first; named ones come first in rgvarg.
    std::vector<VARIANT*> args(n, nullptr);
    for (UINT k = 0; k < params->cNamedArgs; ++k) {
        DISPID p = params->rgdispidNamedArgs[k];
        if (p < 0 || static_cast<UINT>(p) >= n || args[static_cast<size_t>(p)]) {
            if (argError) *argError = k;
            return DISP_E_PARAMNOTFOUND;
        }
        args[static_cast<size_t>(p)] = &params->rgvarg[k];
    }
    const UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT p = 0; p < positional; ++p) {
        UINT k = params->cArgs - 1 - p;
        if (args[p]) return DISP_E_BADPARAMCOUNT;
        args[p] = &params->rgvarg[k];
    }
    for (UINT p = 0; p < n; ++p) {
        if (args[p] && IsMissing(args[p])) args[p] = nullptr;
        // Only the in/out values and the [out] count may be left out.
        if (!args[p] && method->params[p].kind != Arg::ValueInOut && method->params[p].kind != Arg::LongOut)
            return DISP_E_PARAMNOTOPTIONAL;
    }

    Variant local;  // the result when the caller wants none
    VARIANT* out = result ? result : local.Get();
    if (result) ::VariantInit(result);
    Failure failure;
    bool ok = false;
    try {
        ok = Capture([&] { Call(*method, args, *params, out); }, failure);
    } catch (const DispatchError& e) {
        if (argError) *argError = e.arg;
        return e.hr;
    }
    if (ok) return S_OK;
    SetErrorText(failure.text);
    if (exception) {
        *exception = EXCEPINFO{};
        exception->bstrSource = ::SysAllocString(kOmbrixCoreProgId);
        exception->bstrDescription = ::SysAllocStringLen(failure.text.data(), static_cast<UINT>(failure.text.size()));
        exception->scode = failure.hr;
    }
    return DISP_E_EXCEPTION;
}

void AppServer::Call(const MethodSpec& method, std::vector<VARIANT*>& args, const DISPPARAMS& params, VARIANT* result) {
    auto index = [&](size_t p) -> UINT {
        for (UINT k = 0; k < params.cArgs; ++k)
            if (&params.rgvarg[k] == args[p]) return k;
        return 0;
    };
    switch (method.id) {
        case DISPID_AS_GetRecords: {
            Variant providerHolder, commandHolder;
            BSTR provider = TextArg(args[0], index(0), providerHolder);
            long count = LongArg(args[1], index(1));
            long options = LongArg(args[3], index(3));
            BSTR command = TextArg(args[4], index(4), commandHolder);
            long recs = 0;
            try {
                GetRecords(View(provider), count, &recs, options, View(command), result);
            } catch (...) {
                SetLongOut(args[2], 0);
                throw;
            }
            SetLongOut(args[2], recs);
            return;
        }
        case DISPID_AS_GetProviderNames: ProviderNames(result); return;
        case DISPID_AS_ApplyUpdates:
            SetLongOut(args[3], 0);
            NotSupported("AS_ApplyUpdates");
        case DISPID_AS_DataRequest: NotSupported("AS_DataRequest");
        case DISPID_AS_GetParams: NotSupported("AS_GetParams");
        case DISPID_AS_RowRequest: NotSupported("AS_RowRequest");
        case DISPID_AS_Execute: NotSupported("AS_Execute");
    }
    NotSupported("This method");
}

}  // namespace

HRESULT CreateAppServer(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    AppServer* server = nullptr;
    try {
        server = new AppServer();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = server->QueryInterface(iid, out);
    server->Release();
    return hr;
}
