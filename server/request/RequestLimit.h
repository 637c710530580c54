#pragma once
// The bounds of one request and the means to stop it: a request may run for QueryTimeout
// seconds, may wait LockTimeout seconds for another program's lock of the catalogue, and may be
// cancelled from another thread (the clerk's Esc). Every SQLite connection that works for a
// request (the caller's and the parts') asks its limit now and then whether to go on, so a
// stop takes effect within a few thousand steps of the database's program. No platform here.
#include <atomic>
#include <chrono>
#include <string>

#include "platform/Exception.h"

struct sqlite3;

struct RequestLimits {
    static constexpr unsigned kDefaultQuerySeconds = 30;
    static constexpr unsigned kDefaultLockSeconds = 5;
    unsigned querySeconds = kDefaultQuerySeconds;  // 1 or more
    unsigned lockSeconds = kDefaultLockSeconds;    // 0: a lock is not waited for
    // Over ODBC (PostgreSQL): the most connections one large result is read on at once, the
    // request's own included (1: read on that one alone).
    static constexpr unsigned kDefaultReadConnections = 3;
    unsigned readConnections = kDefaultReadConnections;
};

class RequestLimit {
public:
    enum class Stop { None, TimedOut, Cancelled };

    void SetLimits(const RequestLimits& limits) { limits_ = limits; }
    const RequestLimits& Limits() const { return limits_; }

    // Starts the clock of the next request and forgets how the last one was stopped.
    void Begin();
    // Stops the running request from any thread; it fails with the message for `why`.
    void Request(Stop why);
    // Whether to stop now: told to, or past the request's time (which then counts as told).
    bool ShouldStop();
    Stop Stopped() const { return stop_.load(std::memory_order_acquire); }
    // Whether a connection of the request gave up waiting for another program's lock.
    bool GaveUpOnLock() const { return gaveUpOnLock_.load(std::memory_order_acquire); }

    // The failure a stopped request ends with, naming the setting that bounds it.
    Exception Failure() const;
    // The failure of a request that found the catalogue locked for longer than its wait.
    Exception LockFailure() const;

    // Makes connection `db` ask limit whether to go on (null: nothing is asked) while it runs
    // a statement; with waitForLocks, a lock another program holds is also waited for up to
    // the limit's lock time, and no longer than the request may run.
    static void Watch(sqlite3* db, RequestLimit* limit, bool waitForLocks);

private:
    static int OnProgress(void* limit);
    static int OnBusy(void* limit, int tries);

    RequestLimits limits_;
    std::atomic<Stop> stop_{Stop::None};
    std::atomic<bool> gaveUpOnLock_{false};
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point busySince_;
};
