#include "appserver/DCOMConnection.h"

#include "components/DefinitionValue.h"
#include "components/Reader.h"
#include "platform/BStr.h"
#include "platform/CodePage.h"
#include "platform/ErrorInfo.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "protocol/IAppServer.h"

namespace {

// The answer's byte array, taken over where it lies: the data set holds it for as long as it
// holds the rows, so a result is never copied.
PacketBytes AnswerBytes(Variant& result) {
    VARTYPE type = result.Type();
    if (type == (VT_ARRAY | VT_UI1) || type == (VT_BYREF | VT_ARRAY | VT_UI1) || type == (VT_BYREF | VT_VARIANT)) {
        HeldBytes held = TakeBytesFromVariant(result);
        // The owner moves along with the pointer, so the bytes outlive the variant that the caller
        // destroys on return.
        return PacketBytes(held.data, held.size, std::move(held.owner));
    }
    return {};  // no packet in the answer (a reset's answer, for one)
}

// The description a server attached to a failed call through IErrorInfo; the system's wording
// for the code when the object offers none for this interface.
std::string VtableFailureText(IUnknown* object, HRESULT hr) {
    std::optional<std::wstring> description = ErrorInfoDescription(object, IID_IAppServer);
    return description ? BStr(*description).ToAnsi() : SystemErrorText(static_cast<DWORD>(hr));
}

// Owns the strings an EXCEPINFO may carry.
struct ExcepInfo : EXCEPINFO {
    // Zeroed so that the destructor can run even if the server filled in nothing; SysFreeString
    // accepts null.
    ExcepInfo() : EXCEPINFO{} {}
    ~ExcepInfo() {
        ::SysFreeString(bstrSource);
        ::SysFreeString(bstrDescription);
        ::SysFreeString(bstrHelpFile);
    }
    ExcepInfo(const ExcepInfo&) = delete;
    ExcepInfo& operator=(const ExcepInfo&) = delete;
};

// Wraps a pointer without owning it: the target must outlive the call, and the result needs no
// VariantClear. For VT_I4 the type becomes 0x4000 | 3 = 0x4003, which lets the server write
// straight into a long.
VARIANT ByRef(VARTYPE type, void* target) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BYREF | type;
    v.byref = target;
    return v;
}

}  // namespace

TDCOMConnection::~TDCOMConnection() = default;

void TDCOMConnection::SetConnected(bool connected) {
    if (IsLoading()) {
        connectWhenLoaded_ = connected;
        return;
    }
    if (connected) Connect();
    else server_.Reset();
}

void TDCOMConnection::Loaded() {
    // The inherited call comes first because it ends the loading state; before that, SetConnected
    // would only store the request again.
    TCustomRemoteServer::Loaded();
    if (connectWhenLoaded_) SetConnected(true);
}

// ServerGUID wins outright: if it is set but malformed, the call throws and ServerName is not
// tried.
CLSID TDCOMConnection::ServerClassId() const {
    CLSID clsid{};
    if (!serverGuid_.empty()) {
        std::wstring text = WideFromAnsi(serverGuid_);
        HRESULT hr = ::CLSIDFromString(text.c_str(), &clsid);
        if (FAILED(hr)) ThrowComError(hr);
        return clsid;
    }
    if (!serverName_.empty()) {
        std::wstring text = WideFromAnsi(serverName_);
        HRESULT hr = ::CLSIDFromProgID(text.c_str(), &clsid);
        if (FAILED(hr)) ThrowComError(hr);
        return clsid;
    }
    throw Exception("Cannot connect, " + Name() + " must contain a valid ServerName or ServerGUID");
}

void TDCOMConnection::Connect() {
    // GetRecords comes through here on each call, so an open connection is kept. Changed server
    // settings take effect only after a disconnect.
    if (server_) return;
    const CLSID clsid = ServerClassId();
    ComPtr<IDispatch> server;
    HRESULT hr;
    if (computerName_.empty()) {
        hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                server.OutVoid());
    } else {
        std::wstring host = WideFromAnsi(computerName_);
        COSERVERINFO info{};
        info.pwszName = host.data();
        // Two results come back: one for the creation as a whole and one for the single interface
        // asked for. Both must succeed before the pointer is used.
        MULTI_QI query{&IID_IDispatch, nullptr, S_OK};
        hr = ::CoCreateInstanceEx(clsid, nullptr, CLSCTX_REMOTE_SERVER, &info, 1, &query);
        if (SUCCEEDED(hr)) hr = query.hr;
        // The returned pointer already carries a reference, so it is attached without adding
        // another.
        if (SUCCEEDED(hr)) server = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(query.pItf));
        else if (query.pItf) query.pItf->Release();
    }
    if (FAILED(hr)) ThrowComError(hr);
    server_ = std::move(server);
}

PacketBytes TDCOMConnection::GetRecords(const std::string& provider, long count, long& recsOut, long options,
                                        const std::string& commandText, TRemoteParams params) {
    Connect();
    ComPtr<IAppServer> appServer;
    if (SUCCEEDED(server_.As(appServer, IID_IAppServer)) && appServer)
        return GetRecordsThroughVtable(appServer.Get(), provider, count, recsOut, options, commandText, params);
    return GetRecordsThroughDispatch(provider, count, recsOut, options, commandText, params);
}

PacketBytes TDCOMConnection::GetRecordsThroughVtable(IAppServer* server, const std::string& provider, long count,
                                                     long& recsOut, long options, const std::string& commandText,
                                                     TRemoteParams params) {
    BStr providerName = BStr::FromAnsi(provider);
    BStr command = BStr::FromAnsi(commandText);
    Variant paramsValue = params == TRemoteParams::Null ? Variant::Null() : Variant();
    Variant ownerData;
    Variant result;
    // Received in a local, so the caller's recsOut stays untouched when the call fails.
    long recs = 0;
    ::SetErrorInfo(0, nullptr);  // what the thread holds now must not pass for this call's failure
    HRESULT hr = server->AS_GetRecords(providerName.Get(), count, &recs, options, command.Get(), paramsValue.Get(),
                                       ownerData.Get(), result.Get());
    if (FAILED(hr)) throw Exception(VtableFailureText(server, hr));
    recsOut = recs;
    return AnswerBytes(result);
}

PacketBytes TDCOMConnection::GetRecordsThroughDispatch(const std::string& provider, long count, long& recsOut,
                                                       long options, const std::string& commandText,
                                                       TRemoteParams params) {
    // The argument array below holds plain bitwise copies of these variants. They keep ownership
    // of their strings, so they must live until Invoke returns, and the array itself must not be
    // cleared.
    Variant providerName = Variant::FromAnsi(provider);
    Variant countValue = Variant::FromInt(count);
    Variant optionsValue = Variant::FromInt(options);
    Variant command = Variant::FromAnsi(commandText);
    Variant paramsValue = params == TRemoteParams::Null ? Variant::Null() : Variant();
    Variant ownerData;
    long recs = 0;
    // Arguments go in reverse order.
    VARIANT args[7] = {
        ByRef(VT_VARIANT, ownerData.Get()),
        ByRef(VT_VARIANT, paramsValue.Get()),
        *command.Get(),
        *optionsValue.Get(),
        ByRef(VT_I4, &recs),
        *countValue.Get(),
        *providerName.Get(),
    };
    // Argument n of the seven sits at args[7 - n]: the record count, third in the method's order,
    // is args[4]. No argument is passed by name.
    DISPPARAMS call{args, nullptr, 7, 0};
    Variant result;
    ExcepInfo exception;
    UINT badArgument = 0;
    HRESULT hr = server_->Invoke(DISPID_AS_GetRecords, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &call,
                                 result.Get(), &exception, &badArgument);
    if (hr == DISP_E_EXCEPTION) {
        // A server may postpone filling in its texts until asked, so this has to run before the
        // description is read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        // The length comes from the BSTR itself, as it may contain zero characters; a null
        // description gives an empty message.
        const BSTR text = exception.bstrDescription;
        throw Exception(AnsiFromWide(text ? std::wstring_view(text, ::SysStringLen(text)) : std::wstring_view()));
    }
    if (FAILED(hr)) ThrowComError(hr);
    recsOut = recs;
    return AnswerBytes(result);
}

// Names handled here count as known even where the value is dropped, as for LoginPrompt; the rest
// go to the base class.
bool TDCOMConnection::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "ServerGUID")) SetServerGUID(reader.Text(value));
    else if (SameText(name, "ServerName")) SetServerName(reader.Text(value));
    else if (SameText(name, "ComputerName")) SetComputerName(reader.Text(value));
    else if (SameText(name, "Connected")) SetConnected(reader.Boolean(value));
    else if (SameText(name, "LoginPrompt")) reader.Boolean(value);  // there is no login prompt
    else return TCustomRemoteServer::ReadProperty(name, value, reader);
    return true;
}
