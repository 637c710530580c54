#pragma once
// How one result column is typed and read into a packet, whichever backend reads it: the field
// type and the way its values are read, the range an integer must fit, and a text width taken
// from the values where the database declares none.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "protocol/PacketFormat.h"

class PacketWriter;

struct ColumnPlan {
    FieldType type = FieldType::String;
    enum Kind : uint8_t { Text, Real, Whole } kind = Text;  // how values are read (from type)
    bool fromValues = false;     // the type (and a text width) comes from the values
    bool decided = true;         // fromValues: a non-null value has fixed the type
    bool widthFromValues = false;
    size_t widest = 0;           // longest text value in UTF-8 bytes
    int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();

    // Takes the type, and with it the way values are read and the range of an integer.
    void SetType(FieldType fieldType);
    bool Fits(int64_t value) const { return value >= low && value <= high; }
    void SawText(size_t bytes) {
        if (bytes > widest) widest = bytes;
    }

    // The failure of a value that does not fit its column (row from 0).
    [[noreturn]] static void ThrowOutOfRange(const PacketColumn& column, int64_t value, size_t row);
    // Widths known only once every row is in: the longest value, at least 1.
    static void SetWidthsFromValues(const std::vector<ColumnPlan>& plans, PacketWriter& writer);
    // The longest text value of each column of into takes in from's (rows of the same columns
    // read apart: parts, slices, batches).
    static void TakeWidths(std::vector<ColumnPlan>& into, const std::vector<ColumnPlan>& from) {
        for (size_t c = 0; c < into.size() && c < from.size(); ++c) into[c].SawText(from[c].widest);
    }
};
