#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies n bytes. Most values are short (a code, a date, a name of a few characters): those are
// copied a machine word at a time, the last word overlapping the one before, with neither a call
// nor single bytes (the C library's memcpy under Wine finishes every copy with byte moves).
template <typename Word>
inline void CopyWord(char* d, const char* s) {
    Word w;
    std::memcpy(&w, s, sizeof(Word));
    std::memcpy(d, &w, sizeof(Word));
}

__attribute__((always_inline)) inline void CopyBytes(char* d, const char* s, size_t n) {
    constexpr size_t kWord = sizeof(size_t);
    if (n >= kWord) {
        if (n > 256) {
            std::memcpy(d, s, n);
            return;
        }
        for (size_t i = 0; i + kWord < n; i += kWord) CopyWord<size_t>(d + i, s + i);
        CopyWord<size_t>(d + n - kWord, s + n - kWord);
    } else if (n >= 4) {
        CopyWord<uint32_t>(d, s);
        CopyWord<uint32_t>(d + n - 4, s + n - 4);
    } else if (n) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

template <typename Bytes>
void Append(Bytes& out, const char* s, size_t n) {
    CopyBytes(out.Reserve(n), s, n);
    out.Commit(n);
}
