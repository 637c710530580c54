#pragma once
// Well-formed UTF-8, checked where bytes come from outside. Platform-free, inline: the packet
// codec checks every text it writes or reads with them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Length of the well-formed UTF-8 sequence at p (at most avail bytes, avail >= 1), or 0 when it
// is not one (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
inline size_t Utf8SequenceLength(const uint8_t* p, size_t avail) {
    const uint8_t c = p[0];
    if (c < 0x80) return 1;
    // Most text here is CJK: three bytes, lead E1-EC or EE-EF, no further range to check.
    if (avail >= 3 && ((p[1] | p[2] << 8) & 0xC0C0) == 0x8080 && c >= 0xE1 && c <= 0xEF && c != 0xED) return 3;
    if (c < 0xC2) return 0;
    if (c < 0xE0) return avail >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    if (c < 0xF0) {
        if (avail < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return 0;
        return 3;
    }
    if (c > 0xF4 || avail < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
}

// Offset of the first byte that does not start a well-formed sequence, or n when all are.
inline size_t FirstInvalidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        size_t len = Utf8SequenceLength(p + i, n - i);
        if (len == 0) return i;
        i += len;
    }
    return n;
}

// The same for long runs (a whole column's text): plain ASCII is skipped eight bytes at a time.
// Out of line: it runs once per column and batch, and inlined it only makes the writer's batch
// move larger.
__attribute__((noinline)) inline size_t FirstInvalidUtf8Bulk(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint32_t a, b;
            std::memcpy(&a, p + i, 4);
            std::memcpy(&b, p + i + 4, 4);
            if ((a | b) & 0x80808080u) break;
            i += 8;
        }
        size_t end = std::min(n, i + 64);
        while (i < end) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            size_t len = Utf8SequenceLength(p + i, n - i);
            if (len == 0) return i;
            i += len;
        }
    }
    return n;
}
