#include "server/request/RequestWait.h"

#include <memory>
#include <utility>

#include "platform/Win32Handle.h"
#include "platform/WorkerPool.h"

namespace {

// What the request's thread and the waiting one share: the work and the sign that it ended.
struct Running {
    std::function<void()> work;
    UniqueHandle ended;
};

bool IsEscape(const MSG& m) { return (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE; }

// Removes the keyboard and mouse input that came meanwhile; true when Esc was pressed.
bool DropInput() {
    bool escape = false;
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) escape = escape || IsEscape(m);
    while (::PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (::PeekMessageW(&m, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
    return escape;
}

// Paints what waits for it (a window that never validates itself gets a few turns, no more).
void Paint() {
    MSG m;
    for (int turns = 0; turns < 64 && ::PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++turns)
        ::DispatchMessageW(&m);
}

// The cursor of the wait while it lasts, and the one before it afterwards.
class WaitCursor {
public:
    void Show() {
        if (!shown_) previous_ = ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        else ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        shown_ = true;
    }
    ~WaitCursor() {
        if (shown_) ::SetCursor(previous_);
    }

private:
    bool shown_ = false;
    HCURSOR previous_ = nullptr;
};

}  // namespace

bool RequestWait::Run(std::function<void()> work, const std::function<void()>& cancel,
                      const std::function<void()>& expire, const Bounds& bounds) {
    auto running = std::make_shared<Running>();
    running->work = std::move(work);
    running->ended.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!running->ended || !WorkerPool::Detach([running] {
            running->work();
            ::SetEvent(running->ended.get());
        })) {
        running->work();
        return true;
    }
    const HANDLE ended = running->ended.get();
    const DWORD start = ::GetTickCount();
    auto elapsed = [&] { return ::GetTickCount() - start; };
    // A short request: only messages sent by other threads are answered meanwhile.
    for (;;) {
        const DWORD left = kQuietMs > elapsed() ? kQuietMs - elapsed() : 0;
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &ended, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG m;
        ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    WaitCursor cursor;
    bool expired = false;
    for (;;) {
        const bool escape = DropInput();
        if (escape) cancel();
        Paint();
        const DWORD now = elapsed();
        if (now >= bounds.expireAfterMs && !expired) {
            expired = true;
            expire();
        }
        if (now >= bounds.giveUpAfterMs) return false;
        if (now >= kCursorAfterMs) cursor.Show();
        const DWORD step = 50;
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &ended, FALSE, step, QS_INPUT | QS_PAINT | QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return true;
    }
}
