#pragma once
// Bounded little-endian reader over a byte range: every read checks what is left, so damaged
// input fails with a message naming what was being read instead of reading past the end.
#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t ReadU8(const char* what);
    uint16_t ReadU16(const char* what);
    uint32_t ReadU32(const char* what);
    int32_t ReadI32(const char* what) { return static_cast<int32_t>(ReadU32(what)); }
    // Returns a pointer to the next `count` bytes and moves past them.
    const uint8_t* ReadBytes(size_t count, const char* what);
    void Skip(size_t count, const char* what) { ReadBytes(count, what); }

    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    const uint8_t* Current() const { return data_ + pos_; }

private:
    void Require(size_t count, const char* what) const;

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
