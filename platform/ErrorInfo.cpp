#include "platform/ErrorInfo.h"

#include <oleauto.h>

#include "platform/BStr.h"
#include "platform/ComPtr.h"

std::optional<std::wstring> ErrorInfoDescription(IUnknown* object, REFIID iid) {
    ComPtr<ISupportErrorInfo> support;
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, support.OutVoid())) ||
        support->InterfaceSupportsErrorInfo(iid) != S_OK)
        return std::nullopt;
    ComPtr<IErrorInfo> info;
    if (::GetErrorInfo(0, info.Out()) != S_OK || !info) return std::nullopt;
    BStr description;
    info->GetDescription(description.Out());
    return std::wstring(description.View());
}
