#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "server/packet/ChunkedBytes.h"

// Fixed-size values back to back in chunks, for the reasons ChunkedBytes gives.
template <typename T>
class ChunkedArray {
public:
    void push_back(T value) {
        std::memcpy(bytes_.Reserve(sizeof(T)), &value, sizeof(T));
        bytes_.Commit(sizeof(T));
        ++count_;
    }
    void assign(size_t n, T value) {
        clear();
        for (size_t i = 0; i < n; ++i) push_back(value);
    }
    // Room for n more values in one piece, to be written through the pointer (they count at once).
    uint8_t* Extend(size_t n) {
        char* at = bytes_.Reserve(n * sizeof(T));
        bytes_.Commit(n * sizeof(T));
        count_ += n;
        return reinterpret_cast<uint8_t*>(at);
    }
    // Takes back the last n values appended with one Extend.
    void Drop(size_t n) {
        bytes_.Drop(n * sizeof(T));
        count_ -= n;
    }
    size_t size() const { return count_; }
    size_t capacity() const { return bytes_.capacity(); }  // in bytes
    void clear() {
        bytes_.clear();
        count_ = 0;
    }
    const ChunkedBytes& Bytes() const { return bytes_; }

private:
    ChunkedBytes bytes_;
    size_t count_ = 0;
};
