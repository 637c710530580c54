#pragma once
// A critical section with one owner, and the guards that hold it for a scope.
#include <windows.h>

class CriticalSection {
public:
    CriticalSection() { ::InitializeCriticalSection(&section_); }
    ~CriticalSection() { ::DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    class Guard {
    public:
        explicit Guard(CriticalSection& owner) : section_(&owner.section_) { ::EnterCriticalSection(section_); }
        ~Guard() { ::LeaveCriticalSection(section_); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CRITICAL_SECTION* section_;
    };

    // Holds the section for a scope when no other thread holds it at the moment (Held).
    class TryGuard {
    public:
        explicit TryGuard(CriticalSection& owner)
            : section_(&owner.section_), held_(::TryEnterCriticalSection(section_) != FALSE) {}
        ~TryGuard() {
            if (held_) ::LeaveCriticalSection(section_);
        }
        TryGuard(const TryGuard&) = delete;
        TryGuard& operator=(const TryGuard&) = delete;
        bool Held() const { return held_; }

    private:
        CRITICAL_SECTION* section_;
        bool held_;
    };

private:
    CRITICAL_SECTION section_;
};
