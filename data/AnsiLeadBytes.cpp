/*
 * Only bytes 0x80 to 0xFF are asked about; ASCII stays false.
 */
#include "data/AnsiLeadBytes.h"

#include "platform/CodePage.h"

LeadByteTable AnsiLeadBytes() {
    LeadByteTable table{};
    for (int b = 0x80; b < 0x100; ++b) table[b] = IsAnsiLeadByte(static_cast<unsigned char>(b));
    return table;
}
