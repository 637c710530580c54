#pragma once
// SkinMenuFrame: the skin's POPUPWINDOW frame on the system's popup menu window, for as long as
// the object lives (one TrackPopupMenu). A thread CBT hook catches the menu window ("#32768")
// as it is created and subclasses it. The system keeps everything a menu does: tracking, keys,
// hit testing and the items, drawn through the owner's WM_DRAWITEM. Everywhere else, where the
// system draws its 3D border and margins, the window shows the frame filled with its Color.
//
// Where that border lies differs: Wine's menu window has no non-client area and draws the
// border inside WM_PAINT, so the client is first drawn by the system into an offscreen surface
// (WM_PRINTCLIENT) and all but the items is painted over before one copy; Windows keeps the
// border in the non-client area, which WM_NCPAINT and WM_PRINT draw as the frame. The client
// is not moved inside the frame's margins (no WM_NCCALCSIZE): Wine places, hit-tests and
// redraws the items in window coordinates, so a shifted client would put the highlighted item
// beside the pointer. A frame wider than the system's margins is covered by the items there.
//
// Hook and subclass end with the object. A failure inside either closes the menu; the menu's
// caller throws it again with RethrowFailure once TrackPopupMenu has returned.
#include <windows.h>

#include <exception>

#include "platform/Win32Handle.h"

class SkinElement;
class SkinPainter;

class SkinMenuFrame {
public:
    // `popup` is the painter's POPUPWINDOW element with a Frame part. Without a hook (the system
    // refused one) the menu keeps the system's border.
    SkinMenuFrame(const SkinPainter& painter, const SkinElement& popup);
    ~SkinMenuFrame();
    SkinMenuFrame(const SkinMenuFrame&) = delete;
    SkinMenuFrame& operator=(const SkinMenuFrame&) = delete;

    void RethrowFailure() const;

private:
    static LRESULT CALLBACK HookProcedure(int code, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SubclassProcedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
    void Fail();
    void Subclass(HWND wnd);
    void Unsubclass();
    LRESULT MenuProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

    void Paint();
    void PrintClient(HDC dc);
    void DrawNonClient(HDC windowDc);
    bool HasNonClientArea() const;
    POINT WindowOriginInClient() const;
    void PaintAroundItems(HDC dc, POINT windowOrigin) const;

    const SkinPainter& painter_;
    const SkinElement& popup_;
    UniqueHook hook_;
    HWND wnd_ = nullptr;
    std::exception_ptr failure_;
    SkinMenuFrame* outer_;
    static thread_local SkinMenuFrame* current_;
};
