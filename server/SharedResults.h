#pragma once
// The results every server object of the process may answer from (see ResultCache), behind one
// lock: objects living in several apartments' threads use them at once.
#include <windows.h>

#include "server/ResultCache.h"

class SharedResults {
public:
    static SharedResults& Instance();

    // Runs use(cache) with the lock held and returns what it returns.
    template <typename F>
    auto With(F&& use) {
        Hold hold(lock_);
        return use(cache_);
    }

private:
    SharedResults();
    ~SharedResults();
    SharedResults(const SharedResults&) = delete;
    SharedResults& operator=(const SharedResults&) = delete;

    class Hold {
    public:
        explicit Hold(CRITICAL_SECTION& lock) : lock_(lock) { ::EnterCriticalSection(&lock_); }
        ~Hold() { ::LeaveCriticalSection(&lock_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CRITICAL_SECTION& lock_;
    };

    CRITICAL_SECTION lock_;
    ResultCache cache_;
};
