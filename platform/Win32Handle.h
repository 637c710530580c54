#pragma once
// RAII owners for the kernel and GDI handles the system creates.
#include <windows.h>

#include "platform/UniqueResource.h"

struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
using UniqueHandle = UniqueResource<HANDLE, KernelHandleTraits>;

template <typename G>
struct GdiObjectTraits {
    static G Invalid() { return nullptr; }
    static bool IsValid(G h) { return h != nullptr; }
    static void Close(G h) { ::DeleteObject(h); }
};
using UniqueFont = UniqueResource<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueResource<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueResource<HPEN, GdiObjectTraits<HPEN>>;
using UniqueBitmap = UniqueResource<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniqueRegion = UniqueResource<HRGN, GdiObjectTraits<HRGN>>;

struct MemoryDcTraits {
    static HDC Invalid() { return nullptr; }
    static bool IsValid(HDC h) { return h != nullptr; }
    static void Close(HDC h) { ::DeleteDC(h); }
};
using UniqueMemoryDc = UniqueResource<HDC, MemoryDcTraits>;

struct MenuTraits {
    static HMENU Invalid() { return nullptr; }
    static bool IsValid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) { ::DestroyMenu(h); }
};
using UniqueMenu = UniqueResource<HMENU, MenuTraits>;

struct WindowsHookTraits {
    static HHOOK Invalid() { return nullptr; }
    static bool IsValid(HHOOK h) { return h != nullptr; }
    static void Close(HHOOK h) { ::UnhookWindowsHookEx(h); }
};
using UniqueHook = UniqueResource<HHOOK, WindowsHookTraits>;

struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static bool IsValid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};
using UniqueModule = UniqueResource<HMODULE, ModuleTraits>;

// A timer of the process's default timer queue; deleting it waits for a callback that is
// running, so none runs after its owner is gone.
struct TimerQueueTimerTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr; }
    static void Close(HANDLE h) { ::DeleteTimerQueueTimer(nullptr, h, INVALID_HANDLE_VALUE); }
};
using UniqueTimerQueueTimer = UniqueResource<HANDLE, TimerQueueTimerTraits>;

struct MappedViewTraits {
    static const void* Invalid() { return nullptr; }
    static bool IsValid(const void* view) { return view != nullptr; }
    static void Close(const void* view) { ::UnmapViewOfFile(view); }
};
using UniqueMappedView = UniqueResource<const void*, MappedViewTraits>;

// A window's DC, released on scope exit: of its client area (GetDC; a null window gives the
// screen's), or of the whole window, frame included (GetWindowDC).
class WindowDc {
public:
    explicit WindowDc(HWND wnd) : WindowDc(wnd, ::GetDC(wnd)) {}
    static WindowDc WholeWindow(HWND wnd) { return WindowDc(wnd, ::GetWindowDC(wnd)); }
    ~WindowDc() { if (dc_) ::ReleaseDC(wnd_, dc_); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    WindowDc(HWND wnd, HDC dc) : wnd_(wnd), dc_(dc) {}

    HWND wnd_;
    HDC dc_;
};

// BeginPaint / EndPaint for one WM_PAINT, ended on every path, a failure while painting
// included (else the caret stays hidden and the paint never ends for the system).
class PaintDc {
public:
    explicit PaintDc(HWND wnd) : wnd_(wnd) { ::BeginPaint(wnd, &ps_); }
    ~PaintDc() { ::EndPaint(wnd_, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC get() const { return ps_.hdc; }

private:
    HWND wnd_;
    PAINTSTRUCT ps_{};
};

// Selects a GDI object into a DC for a scope and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), previous_(::SelectObject(dc, obj)) {}
    ~SelectedObject() { ::SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};
