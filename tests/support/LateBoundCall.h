#pragma once
// The arguments of one late-bound call, packed as IDispatch::Invoke takes them: the named ones
// first, in the order given, then the positional ones last first. The values only point at what
// the caller owns (strings, numbers and variants given by reference), so they live as long as it.
#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace LateBound {

inline VARIANT OfType(VARTYPE type) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = type;
    return v;
}
inline VARIANT Text(BSTR text) {
    VARIANT v = OfType(VT_BSTR);
    v.bstrVal = text;
    return v;
}
inline VARIANT TextByRef(BSTR* text) {
    VARIANT v = OfType(VT_BYREF | VT_BSTR);
    v.pbstrVal = text;
    return v;
}
inline VARIANT Long(long value) {
    VARIANT v = OfType(VT_I4);
    v.lVal = value;
    return v;
}
inline VARIANT LongByRef(long* value) {
    VARIANT v = OfType(VT_BYREF | VT_I4);
    v.plVal = value;
    return v;
}
inline VARIANT Short(short value) {
    VARIANT v = OfType(VT_I2);
    v.iVal = value;
    return v;
}
inline VARIANT VariantByRef(VARIANT* value) {
    VARIANT v = OfType(VT_BYREF | VT_VARIANT);
    v.pvarVal = value;
    return v;
}
// An optional argument left out, as script clients pass one.
inline VARIANT Missing() {
    VARIANT v = OfType(VT_ERROR);
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

}  // namespace LateBound

class LateBoundCall {
public:
    // `positional` in the method's order; `named` as DISPID and value pairs.
    explicit LateBoundCall(std::initializer_list<VARIANT> positional,
                           std::initializer_list<std::pair<DISPID, VARIANT>> named = {}) {
        for (const auto& [id, value] : named) {
            names_.push_back(id);
            arguments_.push_back(value);
        }
        arguments_.insert(arguments_.end(), std::rbegin(positional), std::rend(positional));
    }

    // The positional argument at `position` of the method's order, to replace.
    VARIANT& Positional(size_t position) { return arguments_[arguments_.size() - 1 - position]; }

    // Invokes method `id` with every argument.
    HRESULT Invoke(IDispatch* target, DISPID id, VARIANT* result = nullptr, EXCEPINFO* exception = nullptr,
                   UINT* argumentError = nullptr) {
        DISPPARAMS params{arguments_.data(), names_.data(), static_cast<UINT>(arguments_.size()),
                          static_cast<UINT>(names_.size())};
        return Send(target, id, params, result, exception, argumentError);
    }
    // Invokes method `id` with only the first `count` positional arguments (too few, say).
    HRESULT InvokeWithFirst(size_t count, IDispatch* target, DISPID id, UINT* argumentError = nullptr) {
        DISPPARAMS params{arguments_.data() + (arguments_.size() - count), nullptr, static_cast<UINT>(count), 0};
        return Send(target, id, params, nullptr, nullptr, argumentError);
    }

private:
    static HRESULT Send(IDispatch* target, DISPID id, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                        UINT* argumentError) {
        UINT ignored = 0;
        return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, exception,
                              argumentError ? argumentError : &ignored);
    }

    std::vector<VARIANT> arguments_;
    std::vector<DISPID> names_;
};
