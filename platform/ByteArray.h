#pragma once
// A VT_UI1 SAFEARRAY with one owner: one made here to be filled, or one taken out of a VARIANT
// to be read. It stays locked while it is held and is destroyed unless handed over to a
// VARIANT. Any thread may fill it (the task allocator serves every thread).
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
    // Takes over array, a one-dimensional byte array of size bytes, locked for reading; false
    // when it cannot be locked (array is then still its caller's).
    bool Take(SAFEARRAY* array, size_t size);
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Hands the array to out (VT_ARRAY | VT_UI1); nothing when none was made.
    void DetachTo(VARIANT* out);

private:
    static SAFEARRAY* WithUnclearedData(size_t size);
    void Unlock();
    void Destroy();

    SAFEARRAY* array_ = nullptr;
    bool locked_ = false;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
