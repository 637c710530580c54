#include "platform/ByteArray.h"

#include <new>

#include "platform/FreshMemory.h"

ByteArray::~ByteArray() {
    if (!array_) return;
    if (data_) ::SafeArrayUnaccessData(array_);
    ::SafeArrayDestroy(array_);
}

uint8_t* ByteArray::Create(size_t size) {
    array_ = size < FreshMemory::kWorthThreads ? ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size))
                                               : WithUnclearedData(size);
    void* data = nullptr;
    if (!array_ || FAILED(::SafeArrayAccessData(array_, &data))) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(data);
    size_ = size;
    return data_;
}

void ByteArray::DetachTo(VARIANT* out) {
    if (!array_) return;
    if (data_) ::SafeArrayUnaccessData(array_);
    data_ = nullptr;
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
