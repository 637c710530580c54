#pragma once
// A VT_UI1 SAFEARRAY being filled: locked while it is written, destroyed unless handed over to
// a VARIANT. Any thread may fill it (the task allocator serves every thread).
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

class ByteArray {
public:
    ByteArray() = default;
    ~ByteArray();
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    // Room for size bytes, to be written in full before the array is handed over; throws
    // std::bad_alloc.
    uint8_t* Create(size_t size);
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Hands the array to out (VT_ARRAY | VT_UI1); nothing when none was made.
    void DetachTo(VARIANT* out);

private:
    static SAFEARRAY* WithUnclearedData(size_t size);

    SAFEARRAY* array_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
