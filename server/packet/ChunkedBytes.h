#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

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
