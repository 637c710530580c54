#pragma once
#include <cstdint>
#include <vector>

#include "protocol/PacketFormat.h"
#include "server/packet/ChunkedArray.h"
#include "server/packet/ChunkedBytes.h"
#include "server/packet/FlatBytes.h"

// The buffers of one column of a packet being written.
struct ColumnBuffer {
    ValueFamily family = ValueFamily::Text;
    bool hasValue = false;           // a non-null value was added
    FlatBytes batchText;             // text: the values of the rows being staged, back to back
    std::vector<uint8_t> nulls;      // one bit per row
    ChunkedArray<uint32_t> offsets;  // text: one end offset per row (the leading 0 is implicit)
    ChunkedBytes text;               // text: the values back to back
    ChunkedArray<double> floats;
    ChunkedArray<int32_t> integers;

    void Reset(ValueFamily f) {
        family = f;
        offsets.clear();
        text.clear();
        floats.clear();
        integers.clear();
    }
    // Empty again, keeping the memory.
    void Clear() {
        Reset(ValueFamily::Text);
        hasValue = false;
        nulls.clear();
        batchText.clear();
    }
    size_t Capacity() const {
        return nulls.capacity() + offsets.capacity() + text.capacity() + floats.capacity() + integers.capacity() +
               batchText.capacity();
    }
};
