#include "server/request/RequestLimit.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Steps of a statement's program between two questions: a few microseconds of work, so a stop
// is seen at once, and a question costs nothing beside them.
constexpr int kStepsBetweenChecks = 4000;

// A writer holds its lock for milliseconds to a second; the first tries come soon after each
// other, later ones every 20 ms.
int LockPauseMs(int tries) { return std::min(1 + tries, 20); }

std::string Seconds(unsigned n) { return std::to_string(n) + (n == 1 ? " second" : " seconds"); }

}  // namespace

void RequestLimit::Begin() {
    stop_.store(Stop::None, std::memory_order_release);
    gaveUpOnLock_.store(false, std::memory_order_release);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(limits_.querySeconds, 1u));
}

void RequestLimit::Request(Stop why) {
    Stop none = Stop::None;
    stop_.compare_exchange_strong(none, why, std::memory_order_acq_rel);
}

bool RequestLimit::ShouldStop() {
    if (Stopped() != Stop::None) return true;
    if (std::chrono::steady_clock::now() < deadline_) return false;
    Request(Stop::TimedOut);
    return true;
}

Exception RequestLimit::Failure() const {
    if (Stopped() == Stop::Cancelled) return Exception("The query was cancelled");
    return Exception("The query was stopped: it ran longer than " + Seconds(limits_.querySeconds) +
                     ", the time QueryTimeout in OmbrixServer.ini allows a request");
}

Exception RequestLimit::LockFailure() const {
    return Exception("The catalogue is being updated by another program (it stayed locked longer than " +
                     Seconds(limits_.lockSeconds) + ", LockTimeout in OmbrixServer.ini); try again in a moment");
}

void RequestLimit::Watch(sqlite3* db, RequestLimit* limit, bool waitForLocks) {
    sqlite3_progress_handler(db, limit ? kStepsBetweenChecks : 0, limit ? OnProgress : nullptr, limit);
    if (waitForLocks) sqlite3_busy_handler(db, limit ? OnBusy : nullptr, limit);
}

int RequestLimit::OnProgress(void* limit) { return static_cast<RequestLimit*>(limit)->ShouldStop() ? 1 : 0; }

int RequestLimit::OnBusy(void* context, int tries) {
    auto* limit = static_cast<RequestLimit*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) limit->busySince_ = now;
    if (limit->ShouldStop()) return 0;
    if (now - limit->busySince_ >= std::chrono::seconds(limit->limits_.lockSeconds)) {
        limit->gaveUpOnLock_.store(true, std::memory_order_release);
        return 0;
    }
    sqlite3_sleep(LockPauseMs(tries));
    return 1;
}
