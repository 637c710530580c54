#pragma once
// Drives a modal run from the inside: steps run one per timer tick on the test's thread, as a
// host's timers would run while the dialog dispatches the thread's messages.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>

class TimerScript {
public:
    explicit TimerScript(std::deque<std::function<void()>> steps, UINT intervalMs = 60)
        : steps_(std::move(steps)), outer_(current_) {
        current_ = this;  // a script started from a step runs until it ends, then the outer goes on
        timer_ = ::SetTimer(nullptr, 0, intervalMs, Tick);
    }
    ~TimerScript() {
        ::KillTimer(nullptr, timer_);
        current_ = outer_;
    }
    bool Finished() const { return steps_.empty(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!current_ || current_->steps_.empty() || current_->running_) return;
        TimerScript* script = current_;
        auto step = std::move(script->steps_.front());
        script->steps_.pop_front();
        script->running_ = true;  // a step may open a nested loop (an error box, a dialog)
        step();
        script->running_ = false;
    }
    static inline TimerScript* current_ = nullptr;
    std::deque<std::function<void()>> steps_;
    TimerScript* outer_;
    UINT_PTR timer_ = 0;
    bool running_ = false;
};

// The open error box of this thread (a system dialog), if any.
inline HWND FindErrorBox() {
    struct Search { HWND found = nullptr; } search;
    struct Enumerate {
        static BOOL CALLBACK Visit(HWND wnd, LPARAM data) {
            char cls[32] = {};
            ::GetClassNameA(wnd, cls, sizeof cls);
            if (std::string(cls) == "#32770" && ::IsWindowVisible(wnd)) {
                reinterpret_cast<Search*>(data)->found = wnd;
                return FALSE;
            }
            return TRUE;
        }
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), Enumerate::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::string WindowText(HWND wnd) {
    char text[1024] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// The message text of an error box (its static control).
inline std::string ErrorBoxMessage(HWND box) {
    char text[1024] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// Closes this thread's open error box with OK and returns its message; empty when none is open.
inline std::string DismissErrorBox() {
    HWND box = FindErrorBox();
    if (!box) return std::string();
    std::string message = ErrorBoxMessage(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    return message;
}
