#pragma once
// A request runs on a thread of the server's pool while the calling thread waits, as COM's own
// modal loop waits for a call into another process: the thread's windows (the dialog's and the
// disabled host's) go on painting, the cursor shows the wait, keyboard and mouse input is held
// back and dropped, and Esc asks the request to stop. Messages posted to the thread stay queued
// for after the request; a quit message among them is not lost.
#include <windows.h>

#include <functional>

class RequestWait {
public:
    struct Bounds {
        DWORD expireAfterMs;  // expire() is called once, this long after the start
        DWORD giveUpAfterMs;  // the wait ends this long after the start, ended or not
    };

    // Runs work elsewhere and waits for it: true once it ended, false when it had not ended
    // within the bounds (it then goes on alone: everything it touches must be its own).
    // cancel() is called on the clerk's Esc, expire() past its time; both run on this thread
    // while work runs and must be safe beside it. With no thread to be had, work runs here.
    static bool Run(std::function<void()> work, const std::function<void()>& cancel,
                    const std::function<void()>& expire, const Bounds& bounds);

    // Requests shorter than this are waited for without looking at the thread's messages.
    static constexpr DWORD kQuietMs = 50;
    // The wait cursor from this long on: a shorter wait would only make it flicker.
    static constexpr DWORD kCursorAfterMs = 250;
};
