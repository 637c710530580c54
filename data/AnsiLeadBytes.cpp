#include "data/AnsiLeadBytes.h"

#include <windows.h>

LeadByteTable AnsiLeadBytes() {
    LeadByteTable table{};
    for (int b = 0x80; b < 0x100; ++b) table[b] = ::IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
    return table;
}
