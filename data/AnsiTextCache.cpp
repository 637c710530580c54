#include "data/AnsiTextCache.h"

#include <cstring>

#include "platform/CodePage.h"

namespace {

constexpr size_t kSlots = 1024;  // a power of two

bool PlainAscii(std::string_view text) {
    size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, text.data() + i, 4);
        if (w & 0x80808080u) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

}  // namespace

std::string AnsiTextCache::Text(uint32_t row, uint32_t column, std::string_view utf8) {
    if (PlainAscii(utf8)) return std::string(utf8);
    if (slots_.empty()) slots_.resize(kSlots);
    // Neighbouring rows of one column, and the columns of one row, fall in different slots.
    Slot& slot = slots_[(row * 61u + column * 7u) & (kSlots - 1)];
    if (slot.row != row || slot.column != column) {
        slot.ansi = AnsiFromUtf8(utf8);
        slot.row = row;
        slot.column = column;
    }
    return slot.ansi;
}

void AnsiTextCache::Clear() { std::vector<Slot>().swap(slots_); }
