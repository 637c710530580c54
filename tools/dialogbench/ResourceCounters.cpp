#include "tools/dialogbench/ResourceCounters.h"

#include <psapi.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr unsigned kGdiTableSize = 0x10000;
// PEB.GdiSharedHandleTable
#if defined(__x86_64__)
constexpr size_t kPebGdiTableOffset = 0xF8;
#else
constexpr size_t kPebGdiTableOffset = 0x94;
#endif
constexpr uint8_t kTableBrushType = 0x10;     // a brush's type byte in the table

// Wine's entry of the GDI handle table (the layout Windows uses too).
#pragma pack(push, 1)
struct GdiTableEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t userPointer;
};
#pragma pack(pop)
// The table is indexed as an array of this struct, so a wrong size would misplace each entry after
// the first.
static_assert(sizeof(GdiTableEntry) == 24, "Wine's GDI handle entry is 24 bytes");

// Each object raises total and exactly one kind, so the kinds add up to total.
void Tally(GdiCount& count, DWORD type) {
    ++count.total;
    switch (type) {
        case OBJ_DC: case OBJ_MEMDC: case OBJ_METADC: case OBJ_ENHMETADC: ++count.dc; break;
        case OBJ_REGION: ++count.region; break;
        case OBJ_BITMAP: ++count.bitmap; break;
        case OBJ_PAL: ++count.palette; break;
        case OBJ_FONT: ++count.font; break;
        case OBJ_BRUSH: ++count.brush; break;
        case OBJ_PEN: case OBJ_EXTPEN: ++count.pen; break;
        default: ++count.other; break;
    }
}

const GdiTableEntry* GdiTable() {
#if defined(__i386__)
    // The TEB's ProcessEnvironmentBlock (fs:0x30), read directly: mingw's NtCurrentTeb reads
    // fs:0x18 through an intrinsic that the array-bounds warning trips over.
    const unsigned char* peb = nullptr;
    asm("movl %%fs:0x30, %0" : "=r"(peb));
    return *reinterpret_cast<const GdiTableEntry* const*>(peb + kPebGdiTableOffset);
#elif defined(__x86_64__)
    // The same in a 64-bit process: the TEB's ProcessEnvironmentBlock is at gs:0x60.
    const unsigned char* peb = nullptr;
    asm("movq %%gs:0x60, %0" : "=r"(peb));
    return *reinterpret_cast<const GdiTableEntry* const*>(peb + kPebGdiTableOffset);
#else
    return nullptr;
#endif
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopAndChildren(HWND wnd, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    ::EnumChildWindows(wnd, CountChild, count);
    return TRUE;
}

void WalkHeap(HANDLE heap, MemoryCount& count) {
    // The lock keeps other threads from changing the heap between HeapWalk steps.
    if (!::HeapLock(heap)) return;
    // The zeroed entry, with its null lpData, tells HeapWalk to start at the heap's first element.
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            count.heapBytes += entry.cbData;
            ++count.heapBlocks;
        }
    }
    ::HeapUnlock(heap);
}

}  // namespace

GdiCount CountGdiObjectsByProbe() {
    GdiCount count;
    for (unsigned index = 1; index < kGdiTableSize; ++index) {
        // The bare index is passed as the handle, its high word zero; a result of 0 means no
        // object was recognised there. Index 0 is skipped, being the null handle.
        DWORD type = ::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(index)));
        if (type) Tally(count, type);
    }
    return count;
}

int CountGdiObjectsInTable() {
    const GdiTableEntry* table = GdiTable();
    if (!table) return -1;
    // Check the layout on an object we know: the white stock brush's entry must say "brush".
    auto brush = reinterpret_cast<uintptr_t>(::GetStockObject(WHITE_BRUSH));
    // The low 16 bits of a GDI handle are its table index: 0x00120034 would be entry 0x34. The -1
    // returned on a mismatch means "no figure", as distinct from a count of 0.
    if (table[brush & 0xFFFF].type != kTableBrushType) return -1;
    int live = 0;
    for (unsigned index = 1; index < kGdiTableSize; ++index)
        if (table[index].type) ++live;
    return live;
}

std::map<int, int> GdiTableKinds() {
    std::map<int, int> kinds;
    const GdiTableEntry* table = GdiTable();
    if (!table) return kinds;
    for (unsigned index = 1; index < kGdiTableSize; ++index) {
        if (!table[index].type) continue;
        DWORD probed = ::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(index)));
        // Packs both types into one key: table type 0x10 (16) probed as OBJ_BRUSH (2) gives 1602,
        // which / 100 and % 100 take apart again. An entry the probe does not recognise ends in
        // 00.
        ++kinds[table[index].type * 100 + static_cast<int>(probed)];
    }
    return kinds;
}

WindowCounter::WindowCounter() {
    // The hook procedures are static and reach the counters through current_, so only one
    // WindowCounter can count at a time. The hooks cover this thread alone.
    current_ = this;
    DWORD thread = ::GetCurrentThreadId();
    cbtHook_ = ::SetWindowsHookExA(WH_CBT, Cbt, nullptr, thread);
    sentHook_ = ::SetWindowsHookExA(WH_CALLWNDPROCRET, AfterSent, nullptr, thread);
}

WindowCounter::~WindowCounter() {
    if (cbtHook_) ::UnhookWindowsHookEx(cbtHook_);
    if (sentHook_) ::UnhookWindowsHookEx(sentHook_);
    current_ = nullptr;
}

LRESULT CALLBACK WindowCounter::Cbt(int code, WPARAM wp, LPARAM lp) {
    if (current_) {
        if (code == HCBT_CREATEWND) ++current_->created_;
        else if (code == HCBT_DESTROYWND) ++current_->destroyHooks_;
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK WindowCounter::AfterSent(int code, WPARAM wp, LPARAM lp) {
    // WM_NCDESTROY is the last message a window receives, and this hook runs once its window
    // procedure has returned. These are tallied apart from the HCBT_DESTROYWND calls, which gives
    // two separate figures for windows gone.
    if (code == HC_ACTION && current_ && reinterpret_cast<CWPRETSTRUCT*>(lp)->message == WM_NCDESTROY)
        ++current_->finalMessages_;
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

int CountThreadWindows() {
    int count = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountTopAndChildren, reinterpret_cast<LPARAM>(&count));
    return count;
}

int CountKernelHandles(DWORD limit) {
    int count = 0;
    // Kernel handle values are multiples of 4, and each is simply tried. The limit is exclusive:
    // 16 would try 4, 8 and 12, and handles at or above it go uncounted.
    for (DWORD value = 4; value < limit; value += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)), &flags)) ++count;
    }
    return count;
}

MemoryCount CountMemory() {
    MemoryCount count;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // Read before the heap walk, which touches pages and can itself raise the working set. If the
    // call fails, both fields keep their initial values.
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
        count.workingSet = counters.WorkingSetSize;
        count.privateBytes = counters.PagefileUsage;
    }
    std::vector<HANDLE> heaps(64);
    DWORD n = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    // A result larger than the buffer is the number of heaps that exist, so the list is fetched
    // again at that size.
    if (n > heaps.size()) {
        heaps.resize(n);
        n = ::GetProcessHeaps(n, heaps.data());
    }
    // The second bound matters if another heap appeared between the two calls: n may then exceed
    // the entries available.
    for (DWORD i = 0; i < n && i < heaps.size(); ++i) WalkHeap(heaps[i], count);
    return count;
}

ResourceSnapshot TakeSnapshot(const WindowCounter& windows) {
    ResourceSnapshot s;
    s.gdi = CountGdiObjectsByProbe();
    s.gdiTable = CountGdiObjectsInTable();
    s.windowsHooked = windows.Alive();
    s.windowsDestroyHook = windows.AliveByDestroyHook();
    s.windowsEnumerated = CountThreadWindows();
    s.kernelHandles = CountKernelHandles();
    s.memory = CountMemory();
    return s;
}
