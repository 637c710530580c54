#pragma once
// Memory the process touches for the first time costs a page fault per 4 KB page: about 4 us
// under Wine on a virtual machine, 20 ms for a 20 MB packet, as much as writing the packet
// itself. The system serves the faults of several threads side by side (measured: 20 MB in
// 21 ms on one thread, 12 ms on two, 8.5 ms on four), so a large block is written in parts,
// one per thread.
#include <cstddef>
#include <functional>

class FreshMemory {
public:
    // Blocks smaller than this are left to the writes that follow: waking the pool's parked
    // threads would cost more than their faults (measured, a 2.7 MB packet of 4,908 rows: its
    // whole request 5-15% faster in four parts than on one thread).
    static constexpr size_t kWorthThreads = size_t(1) << 20;

    // Runs write(begin, end) over [0, size) of a block about to be written, in parts of whole
    // pages on up to four threads (the caller's among them) when size is kWorthThreads or more,
    // else at once. Never fails for want of a thread: the caller writes the parts no thread took.
    static void InParts(size_t size, const std::function<void(size_t, size_t)>& write);

    // Copies size bytes to memory that may be fresh, in parts as above.
    static void Copy(void* to, const void* from, size_t size);
};
