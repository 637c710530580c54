// The data packet codec.
//
// Wire format, version 1. Every integer is little-endian; a "text" is a u32 byte count followed
// by that many bytes of UTF-8.
//
//   header (24 bytes)
//     0   4  magic "VDPK"
//     4   2  u16 format version (1)
//     6   2  u16 flags (0; every other value is refused)
//     8   4  u32 length of the whole packet in bytes, header included
//    12   4  u32 column count
//    16   4  u32 row count (0 when there are no columns)
//    20   4  u32 parameter count
//   column descriptors, one per column
//     u8 field type (FieldType), u8 flags (bit 0: required; other bits 0), i32 size (>= 0),
//     text name, text display label
//   parameters, one per parameter (names unique)
//     text name, i32 value
//   column blocks, one per column in column order
//     null bitmap: (rows + 7) / 8 bytes; bit (row % 8) of byte (row / 8) set = the value is null;
//                  the bits past the last row are 0
//     text columns:    u32 offsets[rows + 1], offsets[0] = 0, never decreasing, equal for a null
//                      value; then offsets[rows] bytes of UTF-8, value i being the bytes from
//                      offsets[i] to offsets[i + 1]
//     float columns:   rows IEEE-754 doubles (0 for null)
//     integer columns: rows i32 values (0 for null)
//   nothing after the last block
//
// The decoder checks all of it once, so the accessors only compute addresses.
#include "data/DataPacket.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/Exception.h"
#include "platform/FreshMemory.h"

namespace {

constexpr uint8_t kMagic[4] = {'V', 'D', 'P', 'K'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr uint8_t kRequiredFlag = 0x01;

enum class Family : uint8_t { Text, Float, Integer };

Family FamilyOf(FieldType type) {
    if (IsFloatType(type)) return Family::Float;
    if (IsIntegerType(type)) return Family::Integer;
    return Family::Text;
}

const char* FamilyWord(Family family) {
    switch (family) {
        case Family::Text: return "text";
        case Family::Float: return "a floating-point number";
        case Family::Integer: return "an integer";
    }
    return "?";
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline uint32_t LoadU32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint16_t LoadU16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline double LoadF64(const uint8_t* p) { double v; std::memcpy(&v, p, 8); return v; }
inline void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreU16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
constexpr bool kLittleEndianHost = true;
#else
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline double LoadF64(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void StoreU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
constexpr bool kLittleEndianHost = false;
#endif
inline int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32(p)); }

// Length of the well-formed UTF-8 sequence at p (at most avail bytes, avail >= 1), or 0 when it
// is not one (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
inline size_t Utf8SequenceLength(const uint8_t* p, size_t avail) {
    const uint8_t c = p[0];
    if (c < 0x80) return 1;
    // Most text here is CJK: three bytes, lead E1-EC or EE-EF, no further range to check.
    if (avail >= 3 && ((p[1] | p[2] << 8) & 0xC0C0) == 0x8080 && c >= 0xE1 && c <= 0xEF && c != 0xED) return 3;
    if (c < 0xC2) return 0;
    if (c < 0xE0) return avail >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (c < 0xF0) {
        if (avail < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return 0;
        return 3;
    }
    if (c > 0xF4 || avail < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
}

// Offset of the first byte that does not start a well-formed sequence, or n when all are.
inline size_t FirstInvalidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t len = Utf8SequenceLength(p + i, n - i);
        if (len == 0) return i;
        i += len;
    }
    return n;
}

// The same for long runs (a whole column's text): plain ASCII is skipped eight bytes at a time.
size_t FirstInvalidUtf8Bulk(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint32_t a, b;
            std::memcpy(&a, p + i, 4);
            std::memcpy(&b, p + i + 4, 4);
            if ((a | b) & 0x80808080u) break;
            i += 8;
        }
        size_t end = std::min(n, i + 64);
        while (i < end) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            size_t len = Utf8SequenceLength(p + i, n - i);
            if (len == 0) return i;
            i += len;
        }
    }
    return n;
}

[[noreturn]] void Corrupt(const std::string& what) {
    throw Exception("The data packet is damaged: " + what);
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// PacketWriter

namespace {

// Bytes back to back in chunks. Growing never copies what is there and never holds an old and a
// new block at once: memory touched for the first time is the dearest part of building a large
// packet (a page fault per 4 KB), and doubling one block touches about twice the final size and
// fragments a 32-bit address space. Each appended piece lies whole in one chunk, so the last
// piece can be dropped and an array of fixed-size values never straddles two chunks. Chunks
// start small (a packet of ten rows has 59 columns) and grow with the column, up to 1 MB.
class ChunkedBytes {
public:
    // Room for n more bytes in one piece; Commit(n) takes them.
    char* Reserve(size_t n) {
        if (static_cast<size_t>(limit_ - cursor_) >= n) return cursor_;
        return NewPiece(n);
    }
    void Commit(size_t n) {
        cursor_ += n;
        size_ += n;
    }
    // Takes back the last piece appended (n bytes).
    void Drop(size_t n) {
        cursor_ -= n;
        size_ -= n;
    }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    // Empty again, keeping the chunks.
    void clear() {
        for (Chunk& c : chunks_) c.used = 0;
        current_ = 0;
        size_ = 0;
        cursor_ = limit_ = nullptr;
        if (!chunks_.empty()) Enter(0);
    }
    template <typename Visit>
    void ForEachPiece(Visit visit) const {
        for (size_t i = 0; i < chunks_.size(); ++i) {
            size_t used = i == current_ && cursor_ ? static_cast<size_t>(cursor_ - chunks_[i].data.get()) : chunks_[i].used;
            if (used) visit(chunks_[i].data.get(), used);
        }
    }

private:
    static constexpr size_t kFirstChunk = 4096;
    static constexpr size_t kLargestChunk = size_t(1) << 20;

    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
        size_t used = 0;  // of chunks other than the current one
    };

    void Enter(size_t index) {
        current_ = index;
        cursor_ = chunks_[index].data.get();
        limit_ = cursor_ + chunks_[index].capacity;
    }

    __attribute__((noinline)) char* NewPiece(size_t n) {
        if (cursor_) chunks_[current_].used = static_cast<size_t>(cursor_ - chunks_[current_].data.get());
        // A chunk kept from an earlier packet, when the next one has room.
        if (cursor_ && current_ + 1 < chunks_.size() && chunks_[current_ + 1].capacity >= n) {
            Enter(current_ + 1);
            return cursor_;
        }
        size_t capacity = std::max(n, std::clamp(capacity_, kFirstChunk, kLargestChunk));
        Chunk chunk;
        chunk.data.reset(new char[capacity]);
        chunk.capacity = capacity;
        const size_t at = cursor_ ? current_ + 1 : 0;
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
        capacity_ += capacity;
        Enter(at);
        return cursor_;
    }

    std::vector<Chunk> chunks_;
    size_t current_ = 0;  // the chunk being filled
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

// A column's text of the rows being staged: one small block, reused batch after batch.
class FlatBytes {
public:
    char* Reserve(size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(size_t n) { size_ += n; }
    void Drop(size_t n) { size_ -= n; }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }

private:
    void Grow(size_t n) {
        size_t capacity = std::max({capacity_ * 2, size_ + n, size_t(256)});
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// Copies n bytes. Most values are short (a code, a date, a name of a few characters): those are
// copied a machine word at a time, the last word overlapping the one before, with neither a call
// nor single bytes (the C library's memcpy under Wine finishes every copy with byte moves).
template <typename Word>
inline void CopyWord(char* d, const char* s) {
    Word w;
    std::memcpy(&w, s, sizeof(Word));
    std::memcpy(d, &w, sizeof(Word));
}

__attribute__((always_inline)) inline void CopyBytes(char* d, const char* s, size_t n) {
    constexpr size_t kWord = sizeof(size_t);
    if (n >= kWord) {
        if (n > 256) {
            std::memcpy(d, s, n);
            return;
        }
        for (size_t i = 0; i + kWord < n; i += kWord) CopyWord<size_t>(d + i, s + i);
        CopyWord<size_t>(d + n - kWord, s + n - kWord);
    } else if (n >= 4) {
        CopyWord<uint32_t>(d, s);
        CopyWord<uint32_t>(d + n - 4, s + n - 4);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

template <typename Bytes>
void Append(Bytes& out, const char* s, size_t n) {
    CopyBytes(out.Reserve(n), s, n);
    out.Commit(n);
}

// Fixed-size values in chunks, for the same reasons.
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

struct ColumnBuffer {
    Family family = Family::Text;
    bool hasValue = false;           // a non-null value was added
    FlatBytes batchText;             // text: the values of the rows being staged, back to back
    std::vector<uint8_t> nulls;      // one bit per row
    ChunkedArray<uint32_t> offsets;  // text: one end offset per row (the leading 0 is implicit)
    ChunkedBytes text;               // text: the values back to back
    ChunkedArray<double> floats;
    ChunkedArray<int32_t> integers;

    void Reset(Family f) {
        family = f;
        offsets.clear();
        text.clear();
        floats.clear();
        integers.clear();
    }
    // Empty again, keeping the memory.
    void Clear() {
        Reset(Family::Text);
        hasValue = false;
        nulls.clear();
        batchText.clear();
    }
    size_t Capacity() const {
        return nulls.capacity() + offsets.capacity() + text.capacity() + floats.capacity() + integers.capacity() +
               batchText.capacity();
    }
};

// Column buffers kept from one packet to the next. Memory the process touches for the first time
// is expensive (a page fault per 4 KB page, about 3 us on a virtual machine, and Wine returns
// every large block to the system when it is freed), so a server that builds a packet per
// request reuses the memory of the previous ones. Column i takes a buffer that served column i
// before, whose size is usually like what it needs now (the same texts come again and again);
// a result written in parts by several writers at once keeps one buffer per part and column.
// 192 MB covers the buffers of a quarter of a million 59-column rows (measured: with 32 MB such
// a result took 20% longer to build every time). A packet that was never finished (a failed
// query, memory running out) gives its buffers back to the system, not to the pool, so a result
// too big for the address space leaves nothing held behind.
class BufferPool {
public:
    static BufferPool& Instance();

    std::vector<ColumnBuffer> Take(size_t count) {
        std::vector<ColumnBuffer> out(count);
        Lock lock(busy_);
        for (size_t i = 0; i < count && i < kept_.size(); ++i) {
            if (kept_[i].empty()) continue;
            retained_ -= kept_[i].back().Capacity();
            out[i] = std::move(kept_[i].back());
            kept_[i].pop_back();
        }
        return out;
    }

    void Give(std::vector<ColumnBuffer>& buffers) {
        Lock lock(busy_);
        if (kept_.size() < buffers.size()) kept_.resize(buffers.size());
        for (size_t i = 0; i < buffers.size(); ++i) {
            ColumnBuffer& b = buffers[i];
            b.Clear();
            size_t capacity = b.Capacity();
            if (capacity == 0 || retained_ + capacity > kLimit) continue;  // freed with the writer
            kept_[i].push_back(std::move(b));
            retained_ += capacity;
        }
    }

private:
    static constexpr size_t kLimit = size_t(192) << 20;

    class Lock {
    public:
        explicit Lock(std::atomic_flag& f) : f_(f) {
            while (f_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { f_.clear(std::memory_order_release); }

    private:
        std::atomic_flag& f_;
    };

    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::vector<std::vector<ColumnBuffer>> kept_;  // per column index, the buffers kept for it
    size_t retained_ = 0;
};

// Made as the module loads, before any thread can reach it: a result's parts write on several
// threads at once, and a function-local static is not guarded where the build turns the guards
// off (-fno-threadsafe-statics).
BufferPool g_bufferPool;

BufferPool& BufferPool::Instance() { return g_bufferPool; }

}  // namespace

// A value of a row not yet moved into its column. A null is all zero bits (0, 0.0 or an empty
// text, as the column stores it) and is marked in the staged null bits besides.
union StagedValue {
    double real;
    int32_t whole;
    uint32_t length;  // text: its bytes, next in its column's batch text
    uint64_t bits;
};
static_assert(sizeof(StagedValue) == 8, "a staged value is one word of 8 bytes");

// Rows are staged a batch at a time (the values row after row, each column's text in a small
// block of its own that is reused batch after batch) and then moved into their columns one column
// at a time. Writing each value straight into its column's buffers kept some 150 write streams
// open at once (a text, an offset array and a null bitmap per column), and nearly every value
// missed the cache; a batch of rows fits in the cache, and moving it fills each column's memory
// in one sequential run (measured again once the text checks had moved to the batch: writing
// straight in was still slower under Wine, even with no check at all).
constexpr size_t kStagedRows = 128;
constexpr size_t kStagedNullBytes = kStagedRows / 8;  // a column's null bits for a batch

constexpr size_t kNoColumn = std::numeric_limits<size_t>::max();

struct PacketWriter::Impl {
    std::vector<PacketColumn> columns;
    std::vector<ColumnBuffer> buffers;
    // The family of each column side by side: the check every Add* makes reads nothing else.
    std::vector<Family> families;
    std::vector<PacketParam> params;
    size_t rows = 0;
    size_t next = kNoColumn;  // the column the next Add* fills; kNoColumn outside a row
    bool inRow = false;       // a row was begun (it is complete once next == columns)
    bool finished = false;
    std::vector<StagedValue> staged;  // stagedRows rows of columns.size() values, row after row
    StagedValue* row = nullptr;       // the staged values of the row being written
    // kStagedNullBytes per column: bit i of a column's bits is set when its value of the batch's
    // row i is null.
    std::vector<uint8_t> stagedNulls;
    uint8_t* rowNulls = nullptr;  // the byte of column 0's null bits that holds the row being written
    uint8_t rowNullBit = 0;       // the row's bit in that byte
    size_t stagedRows = 0;
    size_t movedRows = 0;  // rows already in the column buffers

    // Moves the staged rows (all of them complete) into their columns.
    void MoveStagedRows() {
        for (size_t c = 0; c < buffers.size(); ++c) {
            ColumnBuffer& b = buffers[c];
            MoveStagedNulls(c);
            switch (b.family) {
                case Family::Text: MoveStagedText(c); break;
                case Family::Float: {
                    const StagedValue* v = staged.data() + c;
                    uint8_t* out = b.floats.Extend(stagedRows);
                    for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) std::memcpy(out + 8 * i, &v->real, 8);
                    break;
                }
                case Family::Integer: {
                    const StagedValue* v = staged.data() + c;
                    uint8_t* out = b.integers.Extend(stagedRows);
                    for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) std::memcpy(out + 4 * i, &v->whole, 4);
                    break;
                }
            }
        }
        movedRows += stagedRows;
        stagedRows = 0;
        std::fill(stagedNulls.begin(), stagedNulls.end(), uint8_t(0));
    }

    // The column's null bits for the batch; a column with a value in it can no longer change its
    // family (SetColumn).
    void MoveStagedNulls(size_t c) {
        ColumnBuffer& b = buffers[c];
        const uint8_t* bits = stagedNulls.data() + c * kStagedNullBytes;
        b.nulls.resize((movedRows + stagedRows + 7) / 8, 0);
        if (movedRows % 8 == 0) {  // always so but after an EncodedSize amid the rows
            std::memcpy(b.nulls.data() + movedRows / 8, bits, (stagedRows + 7) / 8);
        } else {
            for (size_t i = 0; i < stagedRows; ++i)
                if (bits[i / 8] >> (i % 8) & 1) b.nulls[(movedRows + i) / 8] |= uint8_t(1u << ((movedRows + i) % 8));
        }
        if (!b.hasValue) b.hasValue = !AllNull(bits, stagedRows);
    }

    static bool AllNull(const uint8_t* bits, size_t rows) {
        for (size_t i = 0; i < rows / 8; ++i)
            if (bits[i] != 0xFF) return false;
        if (rows % 8 == 0) return true;
        const uint8_t last = uint8_t((1u << (rows % 8)) - 1);
        return (bits[rows / 8] & last) == last;
    }

    // The batch's text of a column goes in as one piece, checked as one piece: a column's values
    // are staged back to back (ColumnBuffer::batchText), so neither the check nor the copy goes
    // value by value.
    void MoveStagedText(size_t c) {
        ColumnBuffer& b = buffers[c];
        const auto* text = reinterpret_cast<const uint8_t*>(b.batchText.data());
        const size_t bytes = b.batchText.size();
        CheckColumnText(c, bytes);
        uint32_t end = static_cast<uint32_t>(b.text.size());
        uint8_t* offsets = b.offsets.Extend(stagedRows);
        // A value that starts with a continuation byte is ill-formed even when the batch's text
        // as a whole reads well (the value before it ends in a cut-off character).
        bool startsInsideCharacter = false;
        const StagedValue* v = staged.data() + c;
        for (size_t i = 0, at = 0; i < stagedRows; ++i, v += buffers.size()) {
            const uint32_t n = v->length;
            if (n) startsInsideCharacter |= (text[at] & 0xC0) == 0x80;
            at += n;
            end += n;
            std::memcpy(offsets + 4 * i, &end, 4);  // host order, as the array is written out
        }
        if (startsInsideCharacter || FirstInvalidUtf8Bulk(text, bytes) != bytes) {
            b.offsets.Drop(stagedRows);
            RepairStagedText(c);
        } else if (bytes) {
            Append(b.text, b.batchText.data(), bytes);
        }
        b.batchText.clear();
    }

    // The slow way, for a batch whose text of the column is not well-formed UTF-8: value by
    // value, every byte that starts no well-formed sequence becoming U+FFFD.
    __attribute__((noinline)) void RepairStagedText(size_t c) {
        ColumnBuffer& b = buffers[c];
        const auto* p = reinterpret_cast<const uint8_t*>(b.batchText.data());
        const StagedValue* v = staged.data() + c;
        for (size_t i = 0; i < stagedRows; ++i, v += buffers.size()) {
            const size_t n = v->length;
            size_t at = 0;
            while (at < n) {
                size_t len = Utf8SequenceLength(p + at, n - at);
                if (len == 0) { Append(b.text, "\xEF\xBF\xBD", 3); at += 1; }
                else { Append(b.text, reinterpret_cast<const char*>(p) + at, len); at += len; }
                CheckColumnText(c, 0);
            }
            p += n;
            b.offsets.push_back(static_cast<uint32_t>(b.text.size()));
        }
    }

    // Throws when the column's text would exceed 4 GB with more bytes.
    void CheckColumnText(size_t c, uint64_t more) const {
        if (buffers[c].text.size() + more > std::numeric_limits<uint32_t>::max())
            throw Exception("PacketWriter: the text of column " + Quoted(columns[c].name) + " exceeds 4 GB");
    }

    // A value other than null was added to the column (moved or still staged).
    bool HoldsValue(size_t c) const {
        if (buffers[c].hasValue) return true;
        for (size_t i = 0; i < stagedRows; ++i) {
            const bool added = i + 1 < stagedRows || !inRow || c < next;  // the row being written: up to next
            const bool null = stagedNulls[c * kStagedNullBytes + i / 8] >> (i % 8) & 1;
            if (added && !null) return true;
        }
        return false;
    }

    // The packet of the rows of several writers, one after the other (of one writer: its own
    // packet), all rows moved in: header, columns and parameters (the first writer's), then each
    // column's nulls and values.
    template <typename Sink>
    static void WriteTo(const std::vector<Impl*>& parts, Sink& out, size_t size) {
        const Impl& first = *parts.front();
        out.Put(kMagic, 4);
        out.U16(kVersion);
        out.U16(0);
        out.U32(static_cast<uint32_t>(size));
        out.U32(static_cast<uint32_t>(first.columns.size()));
        out.U32(static_cast<uint32_t>(RowsOf(parts)));
        out.U32(static_cast<uint32_t>(first.params.size()));
        for (const PacketColumn& c : first.columns) {
            out.U8(static_cast<uint8_t>(c.type));
            out.U8(c.required ? kRequiredFlag : 0);
            out.U32(static_cast<uint32_t>(c.size));
            out.Text(c.name);
            out.Text(c.displayLabel);
        }
        for (const PacketParam& p : first.params) {
            out.Text(p.name);
            out.U32(static_cast<uint32_t>(p.value));
        }
        for (size_t c = 0; c < first.buffers.size(); ++c) {
            WriteNulls(parts, c, out);
            switch (first.buffers[c].family) {
                case Family::Text: {
                    out.U32(0);
                    uint32_t base = 0;  // the text of the parts before: JoinedSize keeps it within 4 GB
                    for (const Impl* part : parts) {
                        out.ArrayPlus(part->buffers[c].offsets, base);
                        base += static_cast<uint32_t>(part->buffers[c].text.size());
                    }
                    for (const Impl* part : parts) out.Pieces(part->buffers[c].text);
                    break;
                }
                case Family::Float:
                    for (const Impl* part : parts) out.Array(part->buffers[c].floats);
                    break;
                case Family::Integer:
                    for (const Impl* part : parts) out.Array(part->buffers[c].integers);
                    break;
            }
        }
    }

    static size_t RowsOf(const std::vector<Impl*>& parts) {
        size_t rows = 0;
        for (const Impl* part : parts) rows += part->rows;
        return rows;
    }

    // A column's null bits of every part. While each part but the last has a whole number of
    // bytes of rows they follow one another as they are; else each part's bits move up to the
    // place of its first row (the bits past a part's last row are 0).
    template <typename Sink>
    static void WriteNulls(const std::vector<Impl*>& parts, size_t c, Sink& out) {
        bool whole = true;
        for (size_t i = 0; i + 1 < parts.size(); ++i) whole = whole && parts[i]->rows % 8 == 0;
        if (whole) {
            for (const Impl* part : parts) out.Put(part->buffers[c].nulls.data(), part->buffers[c].nulls.size());
            return;
        }
        const size_t bytes = (RowsOf(parts) + 7) / 8;
        if (!out.Wants(bytes)) {
            out.Skip(bytes);
            return;
        }
        std::vector<uint8_t> joined(bytes + 1, 0);
        size_t at = 0;  // the first row of the part
        for (const Impl* part : parts) {
            const std::vector<uint8_t>& bits = part->buffers[c].nulls;
            const unsigned shift = at % 8;
            uint8_t* to = joined.data() + at / 8;
            for (size_t i = 0; i < bits.size(); ++i) {
                to[i] |= uint8_t(bits[i] << shift);
                if (shift) to[i + 1] |= uint8_t(bits[i] >> (8 - shift));
            }
            at += part->rows;
        }
        out.Put(joined.data(), bytes);
    }

    // The size of the packet WriteTo writes; throws when it, or the text of one of its columns,
    // would exceed 4 GB.
    static size_t SizeOf(const std::vector<Impl*>& parts) {
        const Impl& first = *parts.front();
        uint64_t size = kHeaderSize;
        for (const PacketColumn& c : first.columns) size += 1 + 1 + 4 + 4 + c.name.size() + 4 + c.displayLabel.size();
        for (const PacketParam& p : first.params) size += 4 + p.name.size() + 4;
        size += (first.buffers.size() * ((RowsOf(parts) + 7) / 8));
        for (size_t c = 0; c < first.buffers.size(); ++c) {
            uint64_t text = 0;
            for (const Impl* part : parts) {
                const ColumnBuffer& b = part->buffers[c];
                switch (b.family) {
                    case Family::Text: size += 4 * uint64_t(b.offsets.size()) + b.text.size(); text += b.text.size(); break;
                    case Family::Float: size += 8 * uint64_t(b.floats.size()); break;
                    case Family::Integer: size += 4 * uint64_t(b.integers.size()); break;
                }
            }
            if (first.buffers[c].family == Family::Text) size += 4;
            if (text > std::numeric_limits<uint32_t>::max())
                throw Exception("PacketWriter: the text of column " + Quoted(first.columns[c].name) + " exceeds 4 GB");
        }
        if (size > std::numeric_limits<uint32_t>::max() || size > std::numeric_limits<size_t>::max())
            throw Exception("PacketWriter: the packet exceeds 4 GB");
        return static_cast<size_t>(size);
    }

    ~Impl() {
        if (finished) BufferPool::Instance().Give(buffers);
    }

    void CheckOpen() const {
        if (finished) throw Exception("PacketWriter: the packet is already finished");
    }

    // The staged value the next Add* fills; throws when there is no column for it or the column
    // is of another family.
    StagedValue& Next(Family family) {
        if (next < families.size() && families[next] == family) return row[next];
        Misuse(family);
    }
    StagedValue& Slot() {
        if (next < families.size()) return row[next];
        Misuse(families.empty() || next >= families.size() ? Family::Text : families[next]);
    }

    [[noreturn]] __attribute__((noinline)) void Misuse(Family family) const {
        CheckOpen();
        if (!inRow) throw Exception("PacketWriter: a value was added before BeginRow");
        if (next >= buffers.size())
            throw Exception("PacketWriter: row " + std::to_string(rows - 1) + " has more values than the " +
                            std::to_string(columns.size()) + " columns");
        throw Exception("PacketWriter: column " + Quoted(columns[next].name) + " is " +
                        FieldTypeName(columns[next].type) + " and cannot take " + FamilyWord(family));
    }

    void CheckRowComplete() const {
        if (inRow && next != buffers.size())
            throw Exception("PacketWriter: row " + std::to_string(rows - 1) + " is incomplete (" +
                            std::to_string(next) + " of " + std::to_string(buffers.size()) + " values)");
    }
};

PacketWriter::PacketWriter(std::vector<PacketColumn> columns) {
    for (const PacketColumn& c : columns)
        if (c.size < 0) throw Exception("PacketWriter: column " + Quoted(c.name) + " has a negative size");
    impl_ = new Impl;
    impl_->columns = std::move(columns);
    impl_->buffers = BufferPool::Instance().Take(impl_->columns.size());
    for (size_t i = 0; i < impl_->columns.size(); ++i) {
        impl_->buffers[i].family = FamilyOf(impl_->columns[i].type);
        impl_->families.push_back(impl_->buffers[i].family);
    }
}

PacketWriter::~PacketWriter() { delete impl_; }
PacketWriter::PacketWriter(PacketWriter&& o) noexcept : impl_(std::exchange(o.impl_, nullptr)) {}
PacketWriter& PacketWriter::operator=(PacketWriter&& o) noexcept {
    if (this != &o) {
        delete impl_;
        impl_ = std::exchange(o.impl_, nullptr);
    }
    return *this;
}

const std::vector<PacketColumn>& PacketWriter::Columns() const { return impl_->columns; }

void PacketWriter::SetColumn(size_t index, PacketColumn column) {
    impl_->CheckOpen();
    if (index >= impl_->columns.size())
        throw Exception("PacketWriter: there is no column " + std::to_string(index));
    if (column.size < 0)
        throw Exception("PacketWriter: column " + Quoted(column.name) + " has a negative size");
    ColumnBuffer& b = impl_->buffers[index];
    Family family = FamilyOf(column.type);
    if (family != b.family) {
        if (impl_->HoldsValue(index))
            throw Exception("PacketWriter: column " + Quoted(impl_->columns[index].name) +
                            " already holds values and cannot become " + FieldTypeName(column.type));
        // Only nulls so far: lay those already in the column out again for the new family (the
        // staged ones move in as the new family's).
        const size_t filled = impl_->movedRows;
        b.Reset(family);
        if (family == Family::Text) b.offsets.assign(filled, 0);
        else if (family == Family::Float) b.floats.assign(filled, 0.0);
        else b.integers.assign(filled, 0);
        impl_->families[index] = family;
    }
    impl_->columns[index] = std::move(column);
}

void PacketWriter::SetParam(std::string name, int32_t value) {
    impl_->CheckOpen();
    for (PacketParam& p : impl_->params) {
        if (p.name == name) { p.value = value; return; }
    }
    impl_->params.push_back(PacketParam{std::move(name), value});
}

void PacketWriter::BeginRow() {
    Impl& w = *impl_;
    w.CheckOpen();
    if (w.buffers.empty()) throw Exception("PacketWriter: a packet without columns has no rows");
    w.CheckRowComplete();
    if (w.rows >= std::numeric_limits<uint32_t>::max()) throw Exception("PacketWriter: too many rows");
    if (w.stagedRows == kStagedRows) w.MoveStagedRows();
    ++w.stagedRows;
    if (w.staged.size() < w.stagedRows * w.buffers.size()) w.staged.resize(w.stagedRows * w.buffers.size());
    w.row = w.staged.data() + (w.stagedRows - 1) * w.buffers.size();
    if (w.stagedNulls.empty()) w.stagedNulls.resize(w.buffers.size() * kStagedNullBytes, 0);
    w.rowNulls = w.stagedNulls.data() + (w.stagedRows - 1) / 8;
    w.rowNullBit = uint8_t(1u << ((w.stagedRows - 1) % 8));
    ++w.rows;
    w.next = 0;
    w.inRow = true;
}

void PacketWriter::AddNull() {
    Impl& w = *impl_;
    StagedValue& v = w.Slot();
    v.bits = 0;
    w.rowNulls[w.next * kStagedNullBytes] |= w.rowNullBit;
    ++w.next;
}

// Copied as it comes; MoveStagedRows checks that it is well-formed UTF-8.
void PacketWriter::AddText(std::string_view utf8) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(Family::Text);
    FlatBytes& text = w.buffers[w.next].batchText;
    if (utf8.size() > std::numeric_limits<uint32_t>::max() - text.size())
        throw Exception("PacketWriter: the text of column " + Quoted(w.columns[w.next].name) + " exceeds 4 GB");
    CopyBytes(text.Reserve(utf8.size()), utf8.data(), utf8.size());
    text.Commit(utf8.size());
    v.length = static_cast<uint32_t>(utf8.size());
    ++w.next;
}

void PacketWriter::AddFloat(double value) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(Family::Float);
    v.real = value;
    ++w.next;
}

void PacketWriter::AddInteger(int32_t value) {
    Impl& w = *impl_;
    StagedValue& v = w.Next(Family::Integer);
    v.whole = value;
    ++w.next;
}

size_t PacketWriter::RowCount() const { return impl_->rows; }

namespace {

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

}  // namespace

size_t PacketWriter::EncodedSize() const {
    impl_->CheckOpen();
    impl_->CheckRowComplete();
    if (impl_->stagedRows) impl_->MoveStagedRows();
    return Impl::SizeOf({impl_});
}

void PacketWriter::FinishInto(uint8_t* destination) {
    const size_t size = EncodedSize();
    FinishAll({impl_}, size, destination);
}

std::vector<PacketWriter::Impl*> PacketWriter::JoinedParts(std::vector<PacketWriter>& parts) {
    if (parts.empty()) throw Exception("PacketWriter: there are no parts to join");
    std::vector<Impl*> impls;
    for (PacketWriter& part : parts) {
        Impl& w = *part.impl_;
        w.CheckOpen();
        w.CheckRowComplete();
        if (w.stagedRows) w.MoveStagedRows();
        const Impl& first = *parts.front().impl_;
        if (w.buffers.size() != first.buffers.size())
            throw Exception("PacketWriter: the parts to join have different columns");
        for (size_t c = 0; c < w.buffers.size(); ++c)
            if (w.buffers[c].family != first.buffers[c].family)
                throw Exception("PacketWriter: column " + Quoted(first.columns[c].name) +
                                " is of another type in one of the parts to join");
        impls.push_back(&w);
    }
    return impls;
}

size_t PacketWriter::JoinedSize(std::vector<PacketWriter>& parts) { return Impl::SizeOf(JoinedParts(parts)); }

void PacketWriter::FinishJoinedInto(std::vector<PacketWriter>& parts, uint8_t* destination) {
    std::vector<Impl*> impls = JoinedParts(parts);
    FinishAll(impls, Impl::SizeOf(impls), destination);
}

void PacketWriter::FinishAll(const std::vector<Impl*>& parts, size_t size, uint8_t* destination) {
    // The destination is usually fresh memory (a SAFEARRAY), whose first touch costs as much as
    // the copy: a large packet is written in parts on several threads.
    FreshMemory::InParts(size, [&](size_t begin, size_t end) {
        ByteSink out(destination, begin, end);
        Impl::WriteTo(parts, out, size);
    });
    for (Impl* w : parts) {
        w->finished = true;
        BufferPool::Instance().Give(w->buffers);  // for the next packet
        w->buffers.clear();
        w->families.clear();
    }
}

std::vector<uint8_t> PacketWriter::Finish() {
    impl_->CheckRowComplete();
    std::vector<uint8_t> bytes(EncodedSize());
    FinishInto(bytes.data());
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// DataPacket

struct DataPacket::ColumnBlock {
    size_t nulls = 0;   // offset of the null bitmap in bytes_
    size_t values = 0;  // offset of the offsets array (text) or of the fixed-size values
    size_t text = 0;    // text columns: offset of the first value's bytes
    Family family = Family::Text;
};

struct DataPacketDecoder {
    const uint8_t* data;
    size_t size;
    size_t pos = kHeaderSize;

    size_t Left() const { return size - pos; }

    void Need(uint64_t n, const char* what) const {
        if (n > Left())
            Corrupt("it ends inside " + std::string(what) + " (offset " + std::to_string(pos) + ")");
    }
    uint8_t U8(const char* what) { Need(1, what); return data[pos++]; }
    uint32_t U32(const char* what) { Need(4, what); uint32_t v = LoadU32(data + pos); pos += 4; return v; }
    std::string Text(const char* what) {
        uint32_t n = U32(what);
        Need(n, what);
        const uint8_t* p = data + pos;
        if (FirstInvalidUtf8(p, n) != n) Corrupt(std::string(what) + " is not valid UTF-8");
        pos += n;
        return std::string(reinterpret_cast<const char*>(p), n);
    }

    static void Decode(DataPacket& packet);
};

void DataPacketDecoder::Decode(DataPacket& packet) {
    DataPacketDecoder d{packet.bytes_.data(), packet.bytes_.size()};
    const uint8_t* h = d.data;
    if (d.size < 4 || std::memcmp(h, kMagic, 4) != 0) {
        if (d.size == 0) throw Exception("The data packet is empty");
        throw Exception("The data is not a data packet (no VDPK signature)");
    }
    if (d.size < kHeaderSize)
        Corrupt("truncated header (" + std::to_string(d.size) + " of " + std::to_string(kHeaderSize) + " bytes)");
    uint16_t version = LoadU16(h + 4);
    if (version != kVersion)
        throw Exception("Unsupported data packet version " + std::to_string(version) + " (this program reads version " +
                        std::to_string(kVersion) + ")");
    if (LoadU16(h + 6) != 0) Corrupt("unknown header flags");
    uint32_t declared = LoadU32(h + 8);
    if (declared != d.size) {
        if (d.size < declared)
            Corrupt("truncated (" + std::to_string(d.size) + " of " + std::to_string(declared) + " bytes)");
        Corrupt(std::to_string(d.size - declared) + " bytes after the end of the packet");
    }
    uint32_t columnCount = LoadU32(h + 12);
    uint32_t rowCount = LoadU32(h + 16);
    uint32_t paramCount = LoadU32(h + 20);
    if (columnCount == 0 && rowCount != 0) Corrupt("rows without columns");
    // Each descriptor takes at least 14 bytes and each parameter 8: counts beyond that are false.
    if (uint64_t(columnCount) * 14 > d.Left()) Corrupt("column count " + std::to_string(columnCount) + " is too large");
    if (uint64_t(paramCount) * 8 > d.Left()) Corrupt("parameter count " + std::to_string(paramCount) + " is too large");

    std::vector<PacketColumn> columns(columnCount);
    for (uint32_t i = 0; i < columnCount; ++i) {
        PacketColumn& c = columns[i];
        uint8_t type = d.U8("a column descriptor");
        if (!IsKnownFieldType(type))
            Corrupt("column " + std::to_string(i) + " has unknown field type " + std::to_string(type));
        c.type = static_cast<FieldType>(type);
        uint8_t flags = d.U8("a column descriptor");
        if (flags & ~kRequiredFlag) Corrupt("column " + std::to_string(i) + " has unknown flags");
        c.required = (flags & kRequiredFlag) != 0;
        int32_t size = static_cast<int32_t>(d.U32("a column descriptor"));
        if (size < 0) Corrupt("column " + std::to_string(i) + " has negative size " + std::to_string(size));
        c.size = size;
        c.name = d.Text("a column name");
        c.displayLabel = d.Text("a display label");
    }
    std::vector<PacketParam> params(paramCount);
    for (uint32_t i = 0; i < paramCount; ++i) {
        params[i].name = d.Text("a parameter name");
        params[i].value = static_cast<int32_t>(d.U32("a parameter value"));
        for (uint32_t j = 0; j < i; ++j)
            if (params[j].name == params[i].name) Corrupt("parameter " + Quoted(params[i].name) + " appears twice");
    }

    std::vector<DataPacket::ColumnBlock> blocks(columnCount);
    const uint64_t bitmapBytes = (uint64_t(rowCount) + 7) / 8;
    for (uint32_t c = 0; c < columnCount; ++c) {
        DataPacket::ColumnBlock& b = blocks[c];
        const std::string where = "column " + Quoted(columns[c].name);
        b.family = FamilyOf(columns[c].type);
        d.Need(bitmapBytes, ("the null bitmap of " + where).c_str());
        b.nulls = d.pos;
        const uint8_t* nulls = d.data + d.pos;
        if (rowCount % 8 != 0 && (nulls[bitmapBytes - 1] >> (rowCount % 8)) != 0)
            Corrupt("the null bitmap of " + where + " marks rows past the last one");
        d.pos += static_cast<size_t>(bitmapBytes);
        b.values = d.pos;
        if (b.family == Family::Float || b.family == Family::Integer) {
            uint64_t width = b.family == Family::Float ? 8 : 4;
            d.Need(width * rowCount, ("the values of " + where).c_str());
            // A null value is stored as all-zero bytes.
            const uint8_t* v = d.data + d.pos;
            for (uint64_t group = 0; group < bitmapBytes; ++group) {
                if (!nulls[group]) continue;
                for (uint64_t r = group * 8; r < rowCount && r < group * 8 + 8; ++r) {
                    if (!(nulls[group] >> (r & 7) & 1)) continue;
                    const uint8_t* value = v + width * r;
                    if (LoadU32(value) != 0 || (width == 8 && LoadU32(value + 4) != 0))
                        Corrupt("null row " + std::to_string(r) + " of " + where + " holds a value");
                }
            }
            d.pos += static_cast<size_t>(width * rowCount);
            continue;
        }
        // Text: the offsets, then the bytes they point into.
        d.Need(4 * (uint64_t(rowCount) + 1), ("the offsets of " + where).c_str());
        const uint8_t* offsets = d.data + d.pos;
        d.pos += 4 * (size_t(rowCount) + 1);
        uint32_t total = LoadU32(offsets + 4 * size_t(rowCount));
        d.Need(total, ("the text of " + where).c_str());
        b.text = d.pos;
        const uint8_t* text = d.data + d.pos;
        if (LoadU32(offsets) != 0) Corrupt("the first offset of " + where + " is not 0");
        uint32_t previous = 0;
        for (uint32_t r = 0; r < rowCount; ++r) {
            uint32_t end = LoadU32(offsets + 4 * (size_t(r) + 1));
            if (end < previous)
                Corrupt("the offsets of " + where + " go backwards at row " + std::to_string(r));
            if (end > total)
                Corrupt("row " + std::to_string(r) + " of " + where + " ends past the column's text");
            if (end != previous) {
                if (nulls[r >> 3] >> (r & 7) & 1)
                    Corrupt("null row " + std::to_string(r) + " of " + where + " holds text");
                // previous < end <= total: the byte is inside the text
                if ((text[previous] & 0xC0) == 0x80)
                    Corrupt("row " + std::to_string(r) + " of " + where + " starts inside a character");
            }
            previous = end;
        }
        if (FirstInvalidUtf8Bulk(text, total) != total) Corrupt("the text of " + where + " is not valid UTF-8");
        d.pos += total;
    }
    if (d.pos != d.size) Corrupt(std::to_string(d.size - d.pos) + " bytes after the last column");

    packet.columns_ = std::move(columns);
    packet.params_ = std::move(params);
    packet.blocks_ = std::move(blocks);
    packet.rowCount_ = rowCount;
}

DataPacket::DataPacket() = default;
DataPacket::~DataPacket() = default;
DataPacket::DataPacket(DataPacket&& o) noexcept
    : bytes_(std::move(o.bytes_)),
      columns_(std::move(o.columns_)),
      params_(std::move(o.params_)),
      blocks_(std::move(o.blocks_)),
      rowCount_(std::exchange(o.rowCount_, 0)) {}
DataPacket& DataPacket::operator=(DataPacket&& o) noexcept {
    if (this != &o) {
        bytes_ = std::move(o.bytes_);
        columns_ = std::move(o.columns_);
        params_ = std::move(o.params_);
        blocks_ = std::move(o.blocks_);
        rowCount_ = std::exchange(o.rowCount_, 0);
    }
    return *this;
}
// The blocks hold offsets, not addresses, and the bytes are shared, so a copy is a plain
// member-wise copy.
DataPacket::DataPacket(const DataPacket&) = default;
DataPacket& DataPacket::operator=(const DataPacket&) = default;

DataPacket DataPacket::Decode(PacketBytes bytes) {
    DataPacket packet;
    packet.bytes_ = std::move(bytes);
    DataPacketDecoder::Decode(packet);
    return packet;
}

std::optional<int32_t> DataPacket::Param(std::string_view name) const {
    for (const PacketParam& p : params_)
        if (p.name == name) return p.value;
    return std::nullopt;
}

namespace {
[[noreturn]] void BadIndex(size_t row, size_t column, size_t rows, size_t columns) {
    if (column >= columns)
        throw Exception("Data packet: column " + std::to_string(column) + " out of range (" + std::to_string(columns) +
                        " columns)");
    throw Exception("Data packet: row " + std::to_string(row) + " out of range (" + std::to_string(rows) + " rows)");
}

[[noreturn]] void WrongFamily(const PacketColumn& column, Family wanted) {
    throw Exception("Data packet: column " + Quoted(column.name) + " is " + FieldTypeName(column.type) +
                    "; it cannot be read as " + FamilyWord(wanted));
}
}  // namespace

bool DataPacket::IsNull(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    return (bytes_.data()[blocks_[column].nulls + (row >> 3)] >> (row & 7)) & 1;
}

std::string_view DataPacket::Text(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != Family::Text) WrongFamily(columns_[column], Family::Text);
    const uint8_t* offsets = bytes_.data() + b.values + 4 * row;
    uint32_t begin = LoadU32(offsets);
    uint32_t end = LoadU32(offsets + 4);
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + b.text + begin), end - begin);
}

DataPacket::TextColumn DataPacket::TextColumnAt(size_t column) const {
    if (column >= blocks_.size()) BadIndex(0, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != Family::Text) WrongFamily(columns_[column], Family::Text);
    TextColumn view;
    view.offsets_ = bytes_.data() + b.values;
    view.text_ = reinterpret_cast<const char*>(bytes_.data() + b.text);
    return view;
}

double DataPacket::Float(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != Family::Float) WrongFamily(columns_[column], Family::Float);
    return LoadF64(bytes_.data() + b.values + 8 * row);
}

int32_t DataPacket::Integer(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= blocks_.size()) BadIndex(row, column, rowCount_, blocks_.size());
    const ColumnBlock& b = blocks_[column];
    if (b.family != Family::Integer) WrongFamily(columns_[column], Family::Integer);
    return LoadI32(bytes_.data() + b.values + 4 * row);
}
