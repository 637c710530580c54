#pragma once
// What a process holds, counted the ways that work under Wine 8 (where GetGuiResources is a
// stub and GetProcessHandleCount reports 0) as well as on Windows.
#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

// Live GDI objects by kind.
struct GdiCount {
    int total = 0;
    int dc = 0, region = 0, bitmap = 0, palette = 0, font = 0, brush = 0, pen = 0, other = 0;
};

// Probes every 16-bit handle index with GetObjectType. Wine keeps one GDI handle table per
// process (its entry index is the handle's low word) and accepts a handle whose upper word is
// zero as naming whatever object the entry holds, so the probe finds every live object
// whatever its generation. Stock objects are included.
GdiCount CountGdiObjectsByProbe();
// Reads the same table directly (PEB->GdiSharedHandleTable, Wine's entry layout: a nonzero
// type byte is a live entry). -1 when the table is not there or does not look like Wine's.
int CountGdiObjectsInTable();

// Live table entries by (type byte * 100 + what GetObjectType says of the entry's index).
std::map<int, int> GdiTableKinds();

// Windows alive on this thread: creations seen by a WH_CBT hook (HCBT_CREATEWND) minus
// destructions. Wine calls the hook's HCBT_DESTROYWND only for the window DestroyWindow was
// called on, not for the children that go with it, so destructions are counted both ways: the
// hook's HCBT_DESTROYWND, and WM_NCDESTROY (sent to every window destroyed) returning from a
// WH_CALLWNDPROCRET hook.
class WindowCounter {
public:
    WindowCounter();
    ~WindowCounter();
    WindowCounter(const WindowCounter&) = delete;
    WindowCounter& operator=(const WindowCounter&) = delete;
    int Alive() const { return created_ - finalMessages_; }
    int AliveByDestroyHook() const { return created_ - destroyHooks_; }
    int Created() const { return created_; }

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK AfterSent(int code, WPARAM wp, LPARAM lp);
    static inline WindowCounter* current_ = nullptr;
    HHOOK cbtHook_ = nullptr;
    HHOOK sentHook_ = nullptr;
    int created_ = 0;
    int destroyHooks_ = 0;
    int finalMessages_ = 0;
};
// Windows of this thread found by enumeration (top-level and all their descendants).
int CountThreadWindows();

// Kernel handles: every multiple of 4 below `limit` that GetHandleInformation accepts.
int CountKernelHandles(DWORD limit = 0x10000);

struct MemoryCount {
    size_t workingSet = 0;    // GetProcessMemoryInfo
    size_t privateBytes = 0;  // its PagefileUsage
    size_t heapBytes = 0;     // busy blocks of every process heap (HeapWalk)
    size_t heapBlocks = 0;
};
MemoryCount CountMemory();

struct ResourceSnapshot {
    GdiCount gdi;
    int gdiTable = -1;
    int windowsHooked = 0;       // created minus WM_NCDESTROY
    int windowsDestroyHook = 0;  // created minus HCBT_DESTROYWND
    int windowsEnumerated = 0;
    int kernelHandles = 0;
    MemoryCount memory;
};
ResourceSnapshot TakeSnapshot(const WindowCounter& windows);
