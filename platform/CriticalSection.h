#pragma once
// A critical section with one owner, and the guard that holds it for a scope.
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

    // For the system's own calls (TryEnterCriticalSection, a condition variable).
    CRITICAL_SECTION* Native() { return &section_; }

private:
    CRITICAL_SECTION section_;
};
