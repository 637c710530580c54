#pragma once
// A sampling profiler for one thread of this process: another thread suspends it every
// millisecond or so, reads where it is (its program counter) and the return addresses on its stack that lie in
// the modules of interest, and resumes it. No frame pointers are needed: the stack is scanned
// for values that point into those modules' code, so the innermost of them is the function of
// ours that was running or that called into the system. Under Wine each sample is a few
// wineserver round trips, so the figures are shares, not absolute times.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ThreadSampler {
public:
    // Samples `thread` (a handle with THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT) and follows the
    // return addresses into `modules`.
    ThreadSampler(HANDLE thread, std::vector<HMODULE> modules);
    ~ThreadSampler();
    ThreadSampler(const ThreadSampler&) = delete;
    ThreadSampler& operator=(const ThreadSampler&) = delete;

    // Samples are taken only while a label is set; each sample carries it.
    void SetLabel(const char* label) { label_ = label; }
    // One line per sample: label, then module!offset of the program counter, then module!offset of up to eight
    // return addresses found on the stack, innermost first, tab-separated.
    bool Write(const std::string& path) const;

private:
    struct Sample {
        const char* label;
        uintptr_t pc;
        uintptr_t callers[8];
        int callerCount;
    };
    static DWORD WINAPI Run(void* self);
    void TakeSample();
    bool InModules(uintptr_t address) const;
    std::string Describe(uintptr_t address) const;

    HANDLE thread_;
    std::vector<HMODULE> modules_;
    struct Range {
        uintptr_t begin, end;
    };
    std::vector<Range> code_;
    std::vector<Sample> samples_;
    std::atomic<const char*> label_{nullptr};
    std::atomic<bool> done_{false};
    HANDLE sampler_ = nullptr;
};
