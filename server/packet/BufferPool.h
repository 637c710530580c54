#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

#include "server/packet/ColumnBuffer.h"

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
