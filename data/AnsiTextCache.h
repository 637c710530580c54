#pragma once
// The packet's text values in the ANSI code page, converted once for the cells being shown.
// A grid reads every visible cell on every paint, and a text that is not plain ASCII costs two
// conversions (UTF-8 to UTF-16 to the code page) and their allocations each time; the same few
// hundred cells come again and again. A direct-mapped table of 1024 cells: a cell's slot comes
// from its row and column, a newer cell takes the slot over. Plain ASCII needs no conversion
// and takes no slot.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AnsiTextCache {
public:
    // The text of the cell at (row, column), whose packet value is `utf8`.
    std::string Text(uint32_t row, uint32_t column, std::string_view utf8);
    // Forgets every cell (a new packet).
    void Clear();

private:
    struct Slot {
        uint32_t row = UINT32_MAX;
        uint32_t column = 0;
        std::string ansi;
    };
    std::vector<Slot> slots_;  // made on first use
};
