#pragma once
// The results every server object of the process may answer from (see ResultCache), behind one
// lock: objects living in several apartments' threads use them at once.
#include "platform/CriticalSection.h"
#include "server/request/ResultCache.h"

class SharedResults {
public:
    static SharedResults& Instance();

    // Runs use(cache) with the lock held and returns what it returns.
    template <typename F>
    auto With(F&& use) {
        CriticalSection::Guard hold(lock_);
        return use(cache_);
    }

private:
    SharedResults() = default;
    SharedResults(const SharedResults&) = delete;
    SharedResults& operator=(const SharedResults&) = delete;

    CriticalSection lock_;
    ResultCache cache_;
};
