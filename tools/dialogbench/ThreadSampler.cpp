#include "tools/dialogbench/ThreadSampler.h"

#include <psapi.h>

#include <cstdio>

namespace {

constexpr DWORD kStackBytes = 32 * 1024;  // how far up the stack return addresses are looked for

// Where the suspended thread is, and the top of its stack.
uintptr_t ProgramCounter(const CONTEXT& context) {
#ifdef _WIN64
    return context.Rip;
#else
    return context.Eip;
#endif
}

uintptr_t StackPointer(const CONTEXT& context) {
#ifdef _WIN64
    return context.Rsp;
#else
    return context.Esp;
#endif
}

std::string ModuleName(HMODULE module) {
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(p.find_last_of("\\/") + 1);
}

}  // namespace

ThreadSampler::ThreadSampler(HANDLE thread, std::vector<HMODULE> modules) : thread_(thread), modules_(std::move(modules)) {
    for (HMODULE m : modules_) {
        MODULEINFO info{};
        if (!::GetModuleInformation(::GetCurrentProcess(), m, &info, sizeof info)) continue;
        const uintptr_t base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
        code_.push_back({base, base + info.SizeOfImage});
    }
    samples_.reserve(1 << 20);
    sampler_ = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
    ::SetThreadPriority(sampler_, THREAD_PRIORITY_HIGHEST);
}

ThreadSampler::~ThreadSampler() {
    // Must be set before the wait, since it is what makes Run leave its loop.
    done_ = true;
    if (sampler_) {
        ::WaitForSingleObject(sampler_, INFINITE);
        ::CloseHandle(sampler_);
    }
}

DWORD WINAPI ThreadSampler::Run(void* self) {
    auto* sampler = static_cast<ThreadSampler*>(self);
    while (!sampler->done_) {
        if (sampler->label_.load() && sampler->samples_.size() < sampler->samples_.capacity()) sampler->TakeSample();
        ::Sleep(1);
    }
    return 0;
}

bool ThreadSampler::InModules(uintptr_t address) const {
    for (const Range& r : code_)
        if (address >= r.begin && address < r.end) return true;
    return false;
}

void ThreadSampler::TakeSample() {
    const char* label = label_.load();
    if (::SuspendThread(thread_) == static_cast<DWORD>(-1)) return;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    Sample s{label, 0, {}, 0};
    if (::GetThreadContext(thread_, &context)) {
        s.pc = ProgramCounter(context);
        const uintptr_t stack = StackPointer(context);
        MEMORY_BASIC_INFORMATION region{};
        uintptr_t buffer[kStackBytes / sizeof(uintptr_t)];
        if (::VirtualQuery(reinterpret_cast<void*>(stack), &region, sizeof region)) {
            const uintptr_t top = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
            const SIZE_T bytes = std::min<uintptr_t>(kStackBytes, top - stack) & ~(sizeof(uintptr_t) - 1);
            SIZE_T read = 0;
            if (::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<void*>(stack), buffer, bytes, &read)) {
                for (SIZE_T i = 0; i < read / sizeof(uintptr_t) && s.callerCount < 8; ++i)
                    if (InModules(buffer[i])) s.callers[s.callerCount++] = buffer[i];
            }
        }
    }
    ::ResumeThread(thread_);
    if (s.pc) samples_.push_back(s);
}

std::string ThreadSampler::Describe(uintptr_t address) const {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(address), &module))
        return "?";
    char text[32];
    std::snprintf(text, sizeof text, "!%lx", static_cast<unsigned long>(address - reinterpret_cast<uintptr_t>(module)));
    return ModuleName(module) + text;
}

bool ThreadSampler::Write(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const Sample& s : samples_) {
        std::fprintf(f, "%s\t%s", s.label, Describe(s.pc).c_str());
        for (int i = 0; i < s.callerCount; ++i) std::fprintf(f, "\t%s", Describe(s.callers[i]).c_str());
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return true;
}
