/*
 * Turns an error code into readable text, trying the system's message table, then a short built-in
 * list, then the bare number, so the result is never empty. ThrowComError wraps that text in an
 * Exception.
 */
#include "platform/SystemError.h"

#include <cstdio>

#include "platform/Exception.h"

namespace {

// Some systems (Wine among them) have no message text for these COM codes; a host's user then
// reads the wording Windows gives them rather than a bare number.
const char* KnownComErrorText(DWORD code) {
    switch (code) {
        case 0x800401F3: return "Invalid class string";
        case 0x80040154: return "Class not registered";
        case 0x80004002: return "No such interface supported";
        case 0x800401F0: return "CoInitialize has not been called.";
        case 0x80080005: return "Server execution failed";
        case 0x800706BA: return "The RPC server is unavailable.";
        default: return nullptr;
    }
}

}  // namespace

std::string SystemErrorText(DWORD code) {
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a new block's address in buffer, hence the cast and
    // the LocalFree below. IGNORE_INSERTS leaves markers such as %1 alone, as no arguments are
    // supplied.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (n && buffer) {
        text.assign(buffer, n);
        // System messages end in a line break, which would disturb text they are placed in.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
    }
    if (buffer) ::LocalFree(buffer);
    if (text.empty())
        if (const char* known = KnownComErrorText(code)) text = known;
    if (text.empty()) {
        char fallback[48];
        // Code 5 would read "System error 0x00000005".
        std::snprintf(fallback, sizeof fallback, "System error 0x%08lX", static_cast<unsigned long>(code));
        text = fallback;
    }
    return text;
}

// The cast keeps the bits, so a negative HRESULT still matches cases such as 0x80040154.
void ThrowComError(HRESULT hr) { throw Exception(SystemErrorText(static_cast<DWORD>(hr))); }
