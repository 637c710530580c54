#include "platform/ByteArray.h"

#include <new>
#include <utility>

#include "platform/FreshMemory.h"

ByteArray::~ByteArray() { Destroy(); }

void ByteArray::Destroy() {
    if (!array_) return;
    Unlock();
    ::SafeArrayDestroy(std::exchange(array_, nullptr));
    size_ = 0;
}

uint8_t* ByteArray::Create(size_t size) {
    SAFEARRAY* array = size < FreshMemory::kWorthThreads ? ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size))
                                                         : WithUnclearedData(size);
    if (!array) throw std::bad_alloc();
    if (!Take(array, size)) {
        ::SafeArrayDestroy(array);
        throw std::bad_alloc();
    }
    return data_;
}

bool ByteArray::Take(SAFEARRAY* array, size_t size) {
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, &data))) return false;
    Destroy();  // what it held before
    array_ = array;
    locked_ = true;
    data_ = static_cast<uint8_t*>(data);
    size_ = size;
    return true;
}

void ByteArray::Unlock() {
    if (locked_) ::SafeArrayUnaccessData(array_);
    locked_ = false;
    data_ = nullptr;
}

void ByteArray::DetachTo(VARIANT* out) {
    if (!array_) return;
    Unlock();
    out->vt = VT_ARRAY | VT_UI1;
    out->parray = array_;
    array_ = nullptr;
}

// SafeArrayCreate clears the data on the calling thread, its pages' first touch and all (20 ms
// for 20 MB), and the packet is written over it straight after. A large array takes its data
// from the task allocator instead, as SafeArrayAllocData does, so SafeArrayDestroy frees it the
// same way; its pages are first touched by the writes of the packet, which are spread over
// several threads (FreshMemory).
SAFEARRAY* ByteArray::WithUnclearedData(size_t size) {
    SAFEARRAY* array = nullptr;
    if (FAILED(::SafeArrayAllocDescriptorEx(VT_UI1, 1, &array))) return nullptr;
    array->cbElements = 1;
    array->rgsabound[0].cElements = static_cast<ULONG>(size);
    array->rgsabound[0].lLbound = 0;
    array->pvData = ::CoTaskMemAlloc(size);
    if (!array->pvData) {
        ::SafeArrayDestroyDescriptor(array);
        return nullptr;
    }
    return array;
}
