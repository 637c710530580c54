#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

namespace {

// One call of Run: its parts, how many of them are still running, its first failure.
struct Call {
    const std::function<void(size_t)>& part;
    std::atomic<size_t> remaining;
    std::atomic<bool> failed{false};
    std::exception_ptr failure;

    Call(const std::function<void(size_t)>& part, size_t parts) : part(part), remaining(parts) {}

    void RunPart(size_t index) noexcept {
        try {
            part(index);
        } catch (...) {
            if (!failed.exchange(true)) failure = std::current_exception();
        }
        remaining.fetch_sub(1, std::memory_order_acq_rel);
    }
    void RethrowFailure() {
        if (failure) std::rethrow_exception(failure);
    }
};

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include <deque>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Win32Handle.h"

namespace {

constexpr DWORD kIdleMs = 10000;  // a thread with nothing to do for this long ends
constexpr size_t kMostThreads = 8;

// A call nobody waits for: it owns its work and ends with it.
struct DetachedCall {
    std::function<void(size_t)> part;
    Call call{part, 1};
};

struct Job {
    Call* call;
    size_t index;
    DetachedCall* detached = nullptr;  // deleted once its part has run
};

DWORD WINAPI ThreadMain(void* module);

struct State {
    CriticalSection lock;
    UniqueHandle wake{::CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)};  // one count per job queued
    std::deque<Job> queue;
    size_t threads = 0, idle = 0;

    // Queues the jobs from first on and makes the threads they lack; under the lock. Returns
    // the end of those queued: memory running out leaves the rest to the caller.
    size_t Queue(Call& call, size_t first, size_t last) {
        size_t i = first;
        try {
            for (; i < last; ++i) queue.push_back(Job{&call, i});
        } catch (const std::bad_alloc&) {
        }
        while (threads < kMostThreads && idle < queue.size() && StartThread()) {
        }
        return i;
    }

    // The thread holds the module the pool is linked into until it ends (FreeLibraryAndExitThread).
    bool StartThread() {
        HMODULE module = nullptr;
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain),
                                  &module))
            return false;
        // Shallow work, a request's SQLite statements included (its parser keeps its own stack
        // of a hundred levels); a 32-bit address space is scarce.
        constexpr SIZE_T kStackReserve = 256 * 1024;
        const UniqueHandle thread(
            ::CreateThread(nullptr, kStackReserve, ThreadMain, module, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        if (!thread) {
            ::FreeLibrary(module);
            return false;
        }
        ++threads;
        ++idle;
        return true;
    }

    // The call's jobs that no thread has begun, taken back by its caller: take(job) for each
    // (it must not throw).
    template <typename Take>
    void TakeBack(const Call& call, Take&& take) {
        for (auto at = queue.begin(); at != queue.end();) {
            if (at->call == &call) {
                take(*at);
                at = queue.erase(at);
            } else {
                ++at;
            }
        }
    }

    // What a woken thread does next: run the job it takes, wait again (the job's caller took
    // it back), or end (kIdleMs passed without one).
    enum class Next { Run, Wait, End };
    Next Take(bool timedOut, Job& job) {
        CriticalSection::Guard hold(lock);
        if (queue.empty()) {
            if (!timedOut) return Next::Wait;
            --threads;
            --idle;
            return Next::End;
        }
        job = queue.front();
        queue.pop_front();
        --idle;
        return Next::Run;
    }

    // A thread's life: wait for a job, run it, end after kIdleMs without one.
    void Serve(HMODULE module) {
        for (;;) {
            Job job{};
            const Next next = Take(::WaitForSingleObject(wake.get(), kIdleMs) != WAIT_OBJECT_0, job);
            if (next == Next::End) ::FreeLibraryAndExitThread(module, 0);
            if (next == Next::Wait) continue;
            job.call->RunPart(job.index);
            delete job.detached;
            CriticalSection::Guard hold(lock);
            ++idle;
        }
    }
};

INIT_ONCE g_made = INIT_ONCE_STATIC_INIT;
State* g_state = nullptr;

BOOL CALLBACK MakeState(PINIT_ONCE, void*, void**) {
    State* state = new (std::nothrow) State();
    if (state && !state->wake) {
        delete state;
        state = nullptr;
    }
    g_state = state;
    return TRUE;
}

// The threads and their queue, made on first use; null when they cannot be.
State* Threads() {
    ::InitOnceExecuteOnce(&g_made, MakeState, nullptr, nullptr);
    return g_state;
}

DWORD WINAPI ThreadMain(void* module) {
    g_state->Serve(static_cast<HMODULE>(module));
    return 0;
}

// Every thread held the module, so when it is unloaded none is left. At the end of the process
// the threads are gone without having ended: what they held is not touched.
struct StateOwner {
    ~StateOwner() { delete g_state; }
} g_owner;

}  // namespace

namespace {

// Returns once every part of the call that a thread began has ended: a few microseconds to a
// few milliseconds, spent spinning and then yielding.
void AwaitEnd(const Call& call) {
    for (unsigned spins = 0; call.remaining.load(std::memory_order_acquire) != 0; ++spins) {
        if (spins < 4096) YieldProcessor();
        else ::Sleep(0);
    }
}

}  // namespace

void WorkerPool::Run(size_t parts, const std::function<void(size_t)>& part) {
    if (parts == 0) return;
    Call call(part, parts);
    std::vector<Job> mine;  // the parts the caller runs after its own
    mine.reserve(parts);
    State* state = parts > 1 ? Threads() : nullptr;
    size_t queued = 1;
    if (state) {
        {
            CriticalSection::Guard hold(state->lock);
            queued = state->Queue(call, 1, parts);
        }
        if (queued > 1) ::ReleaseSemaphore(state->wake.get(), static_cast<LONG>(queued - 1), nullptr);
    }
    for (size_t i = queued; i < parts; ++i) mine.push_back(Job{&call, i});
    call.RunPart(0);
    // Parts no thread has begun yet are the caller's too: the call ends even without threads.
    if (state) {
        CriticalSection::Guard hold(state->lock);
        state->TakeBack(call, [&](const Job& job) { mine.push_back(job); });  // room reserved
    }
    for (const Job& job : mine) call.RunPart(job.index);
    AwaitEnd(call);
    call.RethrowFailure();
}

struct WorkerPool::Background::State {
    std::function<void(size_t)> part;
    Call call{part, 1};
    bool queued = false;  // else it runs in Wait
};

WorkerPool::Background WorkerPool::Start(std::function<void()> work) {
    Background started;
    started.state_ = std::make_unique<Background::State>();
    started.state_->part = [work = std::move(work)](size_t) { work(); };
    if (auto* pool = Threads()) {
        {
            CriticalSection::Guard hold(pool->lock);
            started.state_->queued = pool->Queue(started.state_->call, 0, 1) == 1;
        }
        if (started.state_->queued) ::ReleaseSemaphore(pool->wake.get(), 1, nullptr);
    }
    return started;
}

bool WorkerPool::Detach(std::function<void()> work) {
    State* pool = Threads();
    if (!pool) return false;
    auto* detached = new (std::nothrow) DetachedCall();
    if (!detached) return false;
    detached->part = [work = std::move(work)](size_t) { work(); };
    bool queued = false;
    try {
        CriticalSection::Guard hold(pool->lock);
        pool->queue.push_back(Job{&detached->call, 0, detached});
        queued = true;
        while (pool->threads < kMostThreads && pool->idle < pool->queue.size() && pool->StartThread()) {
        }
        if (pool->threads == 0) {  // no thread will ever take it
            pool->queue.pop_back();
            queued = false;
        }
    } catch (const std::bad_alloc&) {
    }
    if (!queued) {
        delete detached;
        return false;
    }
    ::ReleaseSemaphore(pool->wake.get(), 1, nullptr);
    return true;
}

void WorkerPool::Background::Wait() {
    if (!state_) return;
    Call& call = state_->call;
    // Not begun: taken back from the queue and run here (with no pool it was never queued).
    bool runHere = !state_->queued;
    if (auto* pool = state_->queued ? Threads() : nullptr) {
        CriticalSection::Guard hold(pool->lock);
        pool->TakeBack(call, [&](const Job&) { runHere = true; });
    }
    if (runHere) call.RunPart(0);
    AwaitEnd(call);
    state_.reset();
}

size_t WorkerPool::PartsFor(size_t most) {
    DWORD_PTR process = 0, system = 0;
    size_t n = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++n;
    return std::clamp<size_t>(n, 1, std::max<size_t>(most, 1));
}

#else
#include <thread>
#include <vector>

// Natively each call starts its threads afresh; a part that finds none runs on the caller's.
void WorkerPool::Run(size_t parts, const std::function<void(size_t)>& part) {
    if (parts == 0) return;
    Call call(part, parts);
    std::vector<std::thread> threads;
    size_t next = 1;
    try {
        for (; next < parts; ++next) threads.emplace_back([&call, next] { call.RunPart(next); });
    } catch (...) {  // no thread (std::system_error) or no memory for one
    }
    for (size_t i = next; i < parts; ++i) call.RunPart(i);
    call.RunPart(0);
    for (std::thread& t : threads) t.join();
    call.RethrowFailure();
}

struct WorkerPool::Background::State {
    std::function<void(size_t)> part;
    Call call{part, 1};
    std::thread thread;
};

WorkerPool::Background WorkerPool::Start(std::function<void()> work) {
    Background started;
    started.state_ = std::make_unique<Background::State>();
    Background::State& state = *started.state_;
    state.part = [work = std::move(work)](size_t) { work(); };
    try {
        state.thread = std::thread([&state] { state.call.RunPart(0); });
    } catch (...) {  // no thread: the work runs in Wait
    }
    return started;
}

bool WorkerPool::Detach(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (...) {  // no thread, or no memory for one
        return false;
    }
}

void WorkerPool::Background::Wait() {
    if (!state_) return;
    if (state_->thread.joinable()) state_->thread.join();
    else state_->call.RunPart(0);
    state_.reset();
}

size_t WorkerPool::PartsFor(size_t most) {
    const size_t n = std::thread::hardware_concurrency();
    return std::clamp<size_t>(n, 1, std::max<size_t>(most, 1));
}
#endif

WorkerPool::Background::Background() = default;
WorkerPool::Background::Background(Background&&) noexcept = default;

WorkerPool::Background& WorkerPool::Background::operator=(Background&& other) noexcept {
    if (this != &other) {
        Wait();
        state_ = std::move(other.state_);
    }
    return *this;
}

WorkerPool::Background::~Background() { Wait(); }
