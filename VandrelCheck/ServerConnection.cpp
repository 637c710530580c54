#include "VandrelCheck/ServerConnection.h"

#include <windows.h>

#include "platform/BStr.h"
#include "platform/CodePage.h"
#include "platform/ErrorInfo.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "platform/Variant.h"

namespace {

std::string Utf8SystemText(HRESULT hr) { return Utf8FromAnsi(SystemErrorText(static_cast<DWORD>(hr))); }

// The description the server attached to a failed call, or the system's words for the code.
std::string FailureText(IAppServer* server, HRESULT hr) {
    std::optional<std::wstring> description = ErrorInfoDescription(server, IID_IAppServer);
    return description ? Utf8FromWide(*description) : Utf8SystemText(hr);
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

ServerConnection::ServerConnection(const wchar_t* progId) {
    CLSID clsid;
    HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
    if (SUCCEEDED(hr)) hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAppServer, server_.OutVoid());
    if (FAILED(hr)) throw Exception(Utf8SystemText(hr));
}

ServerConnection::Answer ServerConnection::Run(const std::string& sql) {
    BStr provider(L"DataSetProvider1");
    BStr text(WideFromUtf8(sql));
    Variant params, ownerData, result;
    long rows = 0;
    LARGE_INTEGER start, end;
    ::QueryPerformanceCounter(&start);
    HRESULT hr = server_->AS_GetRecords(provider.Get(), kGetRecordsAll, &rows, kGetRecordsMetadata, text.Get(),
                                        params.Get(), ownerData.Get(), result.Get());
    ::QueryPerformanceCounter(&end);
    if (FAILED(hr)) throw Exception(FailureText(server_.Get(), hr));
    Answer answer;
    answer.milliseconds = Milliseconds(start, end);
    answer.packet = DataPacket::Decode(BytesFromVariant(*result.Get()));
    return answer;
}
