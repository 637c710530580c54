/*
 * Holds one BSTR and frees it on destruction. Copies use the stored length, so embedded nulls
 * survive; moves and Detach leave null behind.
 */
#pragma once
// Owning BSTR.
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <string_view>
#include <utility>

class BStr {
public:
    BStr() = default;
    explicit BStr(std::wstring_view text)
        : b_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    static BStr FromAnsi(std::string_view ansi);
    // Takes over b without copying it, so the caller must no longer free it.
    static BStr Attach(BSTR b) { BStr s; s.b_ = b; return s; }
    ~BStr() { ::SysFreeString(b_); }
    BStr(const BStr& o) : b_(o.b_ ? ::SysAllocStringLen(o.b_, ::SysStringLen(o.b_)) : nullptr) {}
    BStr(BStr&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    BStr& operator=(BStr o) noexcept { std::swap(b_, o.b_); return *this; }

    BSTR Get() const { return b_; }
    // Frees the current string first, so a callee can overwrite the slot without leaking it.
    BSTR* Out() { ::SysFreeString(b_); b_ = nullptr; return &b_; }
    BSTR Detach() { return std::exchange(b_, nullptr); }
    std::wstring_view View() const { return b_ ? std::wstring_view(b_, ::SysStringLen(b_)) : std::wstring_view(); }
    std::string ToAnsi() const;

private:
    BSTR b_ = nullptr;
};
