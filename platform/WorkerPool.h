#pragma once
// Threads kept for work that splits into parts of about equal size (writing a large block of
// fresh memory on several processors at once). Making a thread under Wine costs about 2 ms
// (the loader calls every module of the process for it), as much as the work it would take
// over, so the threads stay between requests: parked, they cost nothing, and each one that has
// nothing to do for a while ends by itself. A thread holds a reference to the module the pool
// is linked into until it ends, so the module is never unloaded under a running thread.
//
// Natively (the tests under AddressSanitizer) each call starts its threads afresh.
#include <cstddef>
#include <functional>
#include <memory>

// One pool per module it is linked into; its calls are safe from any thread.
class WorkerPool {
public:
    // Work begun on one of the pool's threads while its starter goes on. Wait (or the end of
    // the object) returns once it has ended; work no thread has begun yet runs in Wait, on the
    // waiting thread. What the work throws is dropped: it is work the starter does not need.
    class Background {
    public:
        Background();
        Background(Background&&) noexcept;
        Background& operator=(Background&&) noexcept;
        ~Background();
        void Wait();
        explicit operator bool() const { return state_ != nullptr; }

    private:
        friend class WorkerPool;
        struct State;
        std::unique_ptr<State> state_;
    };
    static Background Start(std::function<void()> work);

    // Work handed to one of the pool's threads for good: the caller neither waits for it nor
    // can take it back, so work must own everything it touches. False when no thread can be
    // had for it (nothing was started: the caller may run it itself).
    static bool Detach(std::function<void()> work);

    // Runs part(0) .. part(parts - 1), part 0 on the calling thread, the others on the pool's
    // threads, and returns once all of them have ended; throws what a part threw (the first).
    // Parts that find no thread run on the calling thread: the call never fails for want of one.
    static void Run(size_t parts, const std::function<void(size_t)>& part);

    // How many parts are worth making: the processors of the process, at most `most`.
    static size_t PartsFor(size_t most);

    WorkerPool() = delete;
};
