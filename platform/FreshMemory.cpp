/*
 * Splits the writing of a large block among pool threads, with Copy as a memcpy built on the same
 * split.
 */
#include "platform/FreshMemory.h"

#include <cstring>

#include "platform/WorkerPool.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kMostParts = 4;  // more gained little (8 threads: 7.7 ms against 8.5 for 20 MB)

}  // namespace

// write may run on several threads at once, so it must touch nothing shared outside its own range.
void FreshMemory::InParts(size_t size, const std::function<void(size_t, size_t)>& write) {
    const size_t parts = size < kWorthThreads ? 1 : WorkerPool::PartsFor(kMostParts);
    const size_t part = (size / parts + kPage - 1) / kPage * kPage;
    WorkerPool::Run(parts, [&](size_t i) {
        const size_t begin = i * part < size ? i * part : size;
        const size_t end = size - begin > part ? begin + part : size;
        // A size of 0 gives an empty range, and write is not called.
        if (begin < end) write(begin, end);
    });
}

// The two blocks must not overlap, since each part is a memcpy.
void FreshMemory::Copy(void* to, const void* from, size_t size) {
    auto* out = static_cast<char*>(to);
    const auto* in = static_cast<const char*>(from);
    InParts(size, [out, in](size_t begin, size_t end) { std::memcpy(out + begin, in + begin, end - begin); });
}
