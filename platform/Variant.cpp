#include "platform/Variant.h"

#include <cstring>

#include "platform/ByteArray.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"

Variant Variant::FromInt(long value) {
    Variant v;
    v.v_.vt = VT_I4;
    v.v_.lVal = value;
    return v;
}

Variant Variant::FromBool(bool value) {
    Variant v;
    v.v_.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a plain 1 would not compare equal to it.
    v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::FromWide(std::wstring_view wide) {
    Variant v;
    v.v_.vt = VT_BSTR;
    v.v_.bstrVal = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
}

Variant Variant::FromAnsi(std::string_view ansi) { return FromWide(WideFromAnsi(ansi)); }

// VT_NULL is a value of its own, distinct from the VT_EMPTY of a default Variant.
Variant Variant::Null() {
    Variant v;
    v.v_.vt = VT_NULL;
    return v;
}

Variant Variant::FromBytes(const uint8_t* data, size_t size) {
    Variant v;
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    if (!array) throw Exception("Out of memory");
    void* target = nullptr;
    if (size && SUCCEEDED(::SafeArrayAccessData(array, &target))) {
        std::memcpy(target, data, size);
        ::SafeArrayUnaccessData(array);
    }
    v.v_.vt = VT_ARRAY | VT_UI1;
    v.v_.parray = array;
    return v;
}

namespace {

SAFEARRAY* ByteArrayOf(const VARIANT* p) {
    // Follows one reference to another variant, then accepts the array held directly or by
    // reference.
    if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    SAFEARRAY* array = nullptr;
    if (p->vt == (VT_ARRAY | VT_UI1)) array = p->parray;
    else if (p->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && p->pparray) array = *p->pparray;
    if (!array || ::SafeArrayGetDim(array) != 1 || ::SafeArrayGetElemsize(array) != 1)
        throw Exception("The data packet is missing or is not a byte array");
    return array;
}

size_t ElementCount(SAFEARRAY* array) {
    // Bounds are inclusive: 0 to 4 gives 5 elements, and an empty array's 0 to -1 gives 0. These
    // starting values also count as empty.
    LONG lower = 0, upper = -1;
    ::SafeArrayGetLBound(array, 1, &lower);
    ::SafeArrayGetUBound(array, 1, &upper);
    return upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0;
}

}  // namespace

HeldBytes TakeBytesFromVariant(Variant& v) {
    VARIANT* p = v.Get();
    SAFEARRAY* array = ByteArrayOf(p);
    HeldBytes held;
    if (p->vt != (VT_ARRAY | VT_UI1)) {
        auto copy = std::make_shared<std::vector<uint8_t>>(BytesFromVariant(*p));
        held.data = copy->data();
        held.size = copy->size();
        held.owner = std::move(copy);
        return held;
    }
    auto taken = std::make_shared<ByteArray>();
    // On failure the array stays with the variant it came in.
    if (!taken->Take(array, ElementCount(array))) throw Exception("The data packet cannot be read");
    p->vt = VT_EMPTY;  // the array is the owner's now
    p->parray = nullptr;
    held.data = taken->Data();
    held.size = taken->Size();
    held.owner = std::move(taken);
    return held;
}

// into is taken by value, so a caller has to move its old vector in for the capacity to be reused.
std::vector<uint8_t> BytesFromVariant(const VARIANT& v, std::vector<uint8_t> into) {
    SAFEARRAY* array = ByteArrayOf(&v);
    const size_t size = ElementCount(array);
    into.clear();
    if (size > 0) {
        void* source = nullptr;
        if (FAILED(::SafeArrayAccessData(array, &source))) throw Exception("The data packet cannot be read");
        const auto* begin = static_cast<const uint8_t*>(source);
        into.assign(begin, begin + size);  // within the capacity handed in: no fresh memory
        ::SafeArrayUnaccessData(array);
    }
    return into;
}
