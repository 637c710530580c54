#pragma once
// Owning VARIANT, and the byte-array VARIANT that carries a data packet.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class Variant {
public:
    Variant() { ::VariantInit(&v_); }
    ~Variant() { ::VariantClear(&v_); }
    Variant(const Variant& o) { ::VariantInit(&v_); ::VariantCopy(&v_, const_cast<VARIANT*>(&o.v_)); }
    Variant& operator=(const Variant& o) {
        if (this != &o) { ::VariantClear(&v_); ::VariantCopy(&v_, const_cast<VARIANT*>(&o.v_)); }
        return *this;
    }
    static Variant FromInt(long value);
    static Variant FromBool(bool value);
    static Variant FromAnsi(std::string_view ansi);
    static Variant FromWide(std::wstring_view wide);
    static Variant Null();
    // A one-dimensional SAFEARRAY of bytes (VT_ARRAY | VT_UI1) holding a copy of the data.
    static Variant FromBytes(const uint8_t* data, size_t size);

    VARIANT* Get() { return &v_; }
    const VARIANT* Get() const { return &v_; }
    VARTYPE Type() const { return v_.vt; }
    void Clear() { ::VariantClear(&v_); }
    // Releases ownership into a caller's VARIANT (for [out] parameters).
    void DetachTo(VARIANT* out) { *out = v_; ::VariantInit(&v_); }

private:
    VARIANT v_;
};

// The bytes of a VT_ARRAY|VT_UI1 variant (also behind VT_BYREF); throws Exception otherwise.
// They go into `into`'s memory (its contents dropped): memory a process touches for the first
// time costs a page fault per 4 KB, so a caller that receives packet after packet hands in the
// memory of the previous one.
std::vector<uint8_t> BytesFromVariant(const VARIANT& v, std::vector<uint8_t> into = {});

// The bytes of a VT_ARRAY|VT_UI1 variant left where they are: the array is taken out of `v`
// (which is empty afterwards) and stays locked and alive until the last copy of `owner` goes,
// which destroys it. A byte array behind VT_BYREF belongs to someone else and is copied.
// Throws Exception as BytesFromVariant does.
struct HeldBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::shared_ptr<const void> owner;
};
HeldBytes TakeBytesFromVariant(Variant& v);
