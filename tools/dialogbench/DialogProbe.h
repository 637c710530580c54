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
// The first descendant of `parent` of window class `cls` (case ignored), `width` pixels wide
// (any width for 0), that has every style bit of `style`; visible ones only unless `hiddenToo`.
// The dialog's own controls all share one window class, so its controls are told apart by the
// width the definition gives them.
HWND FindChild(HWND parent, const char* cls, int width, LONG style = 0, bool hiddenToo = false);
// A message box of this thread (a "#32770" window other than `except`) and its text.
HWND FindMessageBox(HWND except);
std::string MessageBoxText(HWND box);
// True when the dialog is visible and neither it nor any visible descendant waits for a paint.
bool DialogSettled(HWND dialog);

// Times the stages of a dialog's appearance from two light hooks on this thread: its first
// top-level window created and the dialog activated on being shown (WH_CBT), and painted: the
// first moment between two retrieved messages after that when no window of the thread waits
// for a paint any more (WH_GETMESSAGE). A hook on every sent message or a walk over the
// dialog's windows after every paint would cost thousands of wineserver calls per run and be
// counted as the dialog's time.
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
    static LRESULT CALLBACK Retrieved(int code, WPARAM wp, LPARAM lp);
    void CbtEvent(int code, HWND wnd, LPARAM lp);
    void Dequeued(const MSG& msg);
    static inline PaintWatch* current_ = nullptr;
    HWND host_;
    HHOOK cbtHook_ = nullptr;
    HHOOK queueHook_ = nullptr;
    HWND dialog_ = nullptr;
    double createdAt_ = 0, shownAt_ = 0, paintedAt_ = 0;
};
