#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "protocol/LittleEndian.h"
#include "server/packet/ChunkedArray.h"
#include "server/packet/ChunkedBytes.h"

// Writes the bytes of the packet that fall in [begin, end) of the destination, and skips the
// others: a large packet is written in parts, one per thread.
class ByteSink {
public:
    ByteSink(uint8_t* out, size_t begin, size_t end) : out_(out), begin_(begin), end_(end) {}
    void Put(const void* data, size_t n) {
        const size_t from = std::max(pos_, begin_), to = std::min(pos_ + n, end_);
        if (from < to) std::memcpy(out_ + from, static_cast<const uint8_t*>(data) + (from - pos_), to - from);
        pos_ += n;
    }
    // Whether any of the next n bytes is written; Skip(n) passes over them.
    bool Wants(size_t n) const { return pos_ < end_ && pos_ + n > begin_; }
    void Skip(size_t n) { pos_ += n; }
    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) {
        uint8_t b[2];
        StoreU16(b, v);
        Put(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreU32(b, v);
        Put(b, 4);
    }
    void Text(const std::string& s) { U32(static_cast<uint32_t>(s.size())); Put(s.data(), s.size()); }
    void Pieces(const ChunkedBytes& bytes) {
        bytes.ForEachPiece([&](const char* data, size_t n) { Put(data, n); });
    }
    template <typename T>
    void Array(const ChunkedArray<T>& values) {
        if (kLittleEndianHost) {
            Pieces(values.Bytes());
            return;
        }
        values.Bytes().ForEachPiece([&](const char* data, size_t n) {
            for (size_t at = 0; at < n; at += sizeof(T))
                for (size_t i = 0; i < sizeof(T); ++i) U8(static_cast<uint8_t>(data[at + sizeof(T) - 1 - i]));
        });
    }

    // An array of u32 with base added to every value (the offsets of a part's text, which follows
    // the text of the parts before it).
    void ArrayPlus(const ChunkedArray<uint32_t>& values, uint32_t base) {
        if (base == 0) {
            Array(values);
            return;
        }
        values.Bytes().ForEachPiece([&](const char* data, size_t n) {
            if (!Wants(n)) {
                Skip(n);
                return;
            }
            uint8_t moved[4096];
            for (size_t at = 0; at < n; at += sizeof moved) {
                const size_t m = std::min(sizeof moved, n - at);
                for (size_t i = 0; i < m; i += 4) {
                    uint32_t v;
                    std::memcpy(&v, data + at + i, 4);  // host order, as the writer keeps them
                    StoreU32(moved + i, v + base);
                }
                Put(moved, m);
            }
        });
    }

private:
    uint8_t* out_;
    size_t pos_ = 0;
    const size_t begin_, end_;
};
