#pragma once
// Finding the running dialog from the host's thread, knowing when it is on screen and painted,
// and pressing its skinned buttons the way the mouse does (they are our own window class, so
// BM_CLICK means nothing to them).
#include <windows.h>

#include <string>

// The dialog: the visible, enabled top-level window of this thread other than the host's.
HWND FindDialog(HWND host);
// The descendant of `parent` whose text is `utf8` in the process's ANSI code page.
HWND FindChildWithText(HWND parent, const std::string& utf8);
// A left click in the middle of the button with that caption; false when there is none.
bool PressButton(HWND dialog, const std::string& captionUtf8);
// True when the dialog is visible and neither it nor any visible descendant waits for a paint.
bool DialogSettled(HWND dialog);

// Times the stages of a dialog's appearance from hooks on this thread: its first top-level
// window created (WH_CBT), the dialog shown (WH_CALLWNDPROCRET), and painted: the first moment,
// right after a paint in the dialog's tree returned, when nothing visible in the dialog waits
// for a paint any more (WH_CALLWNDPROCRET for sent paints, WH_GETMESSAGE for queued ones).
class PaintWatch {
public:
    explicit PaintWatch(HWND host);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Forgets the previous dialog; the next one shown on this thread is watched.
    void Arm();
    HWND Dialog() const { return dialog_; }
    double CreatedAt() const { return createdAt_; }
    double ShownAt() const { return shownAt_; }
    double PaintedAt() const { return paintedAt_; }
    bool Painted() const { return paintedAt_ > 0; }

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK AfterSent(int code, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK Retrieved(int code, WPARAM wp, LPARAM lp);
    bool IsShowing(const CWPRETSTRUCT& call) const;
    bool InDialog(HWND wnd) const;
    void CheckPainted();
    void SentReturned(const CWPRETSTRUCT& call);
    void Dequeued(const MSG& msg);
    static inline PaintWatch* current_ = nullptr;
    HWND host_;
    HHOOK cbtHook_ = nullptr;
    HHOOK sentHook_ = nullptr;
    HHOOK queueHook_ = nullptr;
    HWND dialog_ = nullptr;
    bool paintPending_ = false;
    double createdAt_ = 0, shownAt_ = 0, paintedAt_ = 0;
};
