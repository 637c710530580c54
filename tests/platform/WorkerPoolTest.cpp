// The pool's calls run every part once, on whichever thread, and end only when all have ended:
// with several callers at once, with a part that throws, and with a call inside a part.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/WorkerPool.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

namespace {

// Runs a call of `parts` parts; true when each ran exactly once before it returned.
bool EachPartRanOnce(size_t parts) {
    std::vector<std::atomic<int>> ran(parts);
    WorkerPool::Run(parts, [&](size_t i) { ran[i].fetch_add(1); });
    for (size_t i = 0; i < parts; ++i)
        if (ran[i].load() != 1) return false;
    return true;
}

#ifdef _WIN32
DWORD WINAPI RunBody(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return 0;
}
#endif

// Runs body on `count` threads of their own at once (the win32 thread model has no std::thread).
void OnThreads(int count, const std::function<void()>& body) {
#ifdef _WIN32
    std::vector<HANDLE> threads;
    for (int i = 0; i < count; ++i)
        threads.push_back(::CreateThread(nullptr, 0, RunBody, const_cast<std::function<void()>*>(&body), 0, nullptr));
    for (HANDLE t : threads) {
        ::WaitForSingleObject(t, INFINITE);
        ::CloseHandle(t);
    }
#else
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body);
    for (std::thread& t : threads) t.join();
#endif
}

}  // namespace

TEST(WorkerPool, EveryPartRunsOnceWithSeveralCallersAtOnce) {
    for (size_t parts = 0; parts <= 9; ++parts) EXPECT_TRUE(EachPartRanOnce(parts)) << parts << " parts";
    std::atomic<int> wrong{0};
    OnThreads(4, [&] {
        for (int k = 0; k < 200; ++k)
            if (!EachPartRanOnce(static_cast<size_t>(1 + k % 6))) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WorkerPool, APartThatThrowsIsThrownAgainAfterTheOthersEnded) {
    std::atomic<int> ended{0};
    try {
        WorkerPool::Run(4, [&](size_t i) {
            if (i == 2) throw std::runtime_error("part 2 failed");
            ended.fetch_add(1);
        });
        FAIL() << "the failure was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 2 failed");
    }
    EXPECT_EQ(ended.load(), 3);
    EXPECT_TRUE(EachPartRanOnce(4));  // the pool goes on
}

TEST(WorkerPool, ACallInsideAPartEnds) {
    std::atomic<int> inner{0};
    WorkerPool::Run(3, [&](size_t) { WorkerPool::Run(3, [&](size_t) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 9);
    EXPECT_GE(WorkerPool::PartsFor(4), 1u);
    EXPECT_LE(WorkerPool::PartsFor(4), 4u);
}

// Work started in the background runs once, beside its starter, and has ended when Wait (or the
// end of its object) returns; a throw in it is dropped, and many at once all end.
TEST(WorkerPool, BackgroundWorkRunsBesideItsStarterAndHasEndedAfterWait) {
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    WorkerPool::Background work = WorkerPool::Start([&] {
        while (!release.load()) {
        }
        ran.fetch_add(1);
    });
    EXPECT_TRUE(static_cast<bool>(work));
    // The starter goes on while the work waits for it (a work run in place would never end).
    release.store(true);
    work.Wait();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_FALSE(static_cast<bool>(work));
    work.Wait();  // a second wait has nothing to wait for

    {
        WorkerPool::Background thrown = WorkerPool::Start([] { throw std::runtime_error("dropped"); });
    }  // its end waits for it, and the throw goes nowhere

    std::atomic<int> ended{0};
    {
        std::vector<WorkerPool::Background> many;
        for (int i = 0; i < 20; ++i)
            many.push_back(WorkerPool::Start([&] { WorkerPool::Run(3, [&](size_t) { ended.fetch_add(1); }); }));
    }
    EXPECT_EQ(ended.load(), 60);
    EXPECT_TRUE(EachPartRanOnce(5));  // the pool goes on
}
