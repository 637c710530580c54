#include "server/odbc/OdbcConnectionPool.h"

#include <utility>
#include <vector>

#include "platform/CriticalSection.h"

namespace {

struct Waiting {
    std::unique_ptr<OdbcDatabase> database;
    DWORD since = 0;
};

struct Pool {
    CriticalSection lock;
    std::vector<Waiting> waiting;
};

// Never destroyed: at the process's end the driver may be gone before this DLL's statics are;
// the system closes the sockets of connections still waiting.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// The waiting connections that are too old, taken out of the pool (closed by the caller,
// outside its lock: a disconnect is a round trip).
std::vector<Waiting> TakeExpired(Pool& pool, DWORD now) {
    std::vector<Waiting> expired;
    for (auto it = pool.waiting.begin(); it != pool.waiting.end();) {
        if (now - it->since < OdbcConnectionPool::kIdleMs) {
            ++it;
            continue;
        }
        expired.push_back(std::move(*it));
        it = pool.waiting.erase(it);
    }
    return expired;
}

}  // namespace

std::unique_ptr<OdbcDatabase> OdbcConnectionPool::Take(const std::string& connectionString) {
    Pool& pool = ThePool();
    std::vector<Waiting> expired;
    std::unique_ptr<OdbcDatabase> found;
    {
        CriticalSection::Guard hold(pool.lock);
        expired = TakeExpired(pool, ::GetTickCount());
        for (auto it = pool.waiting.begin(); it != pool.waiting.end(); ++it) {
            if (it->database->ConnectionString() != connectionString) continue;
            found = std::move(it->database);
            pool.waiting.erase(it);
            break;
        }
    }
    if (found) found->MarkReused();
    return found;
}

void OdbcConnectionPool::Give(std::unique_ptr<OdbcDatabase> database) {
    if (!database || !database->Park()) return;
    Pool& pool = ThePool();
    std::vector<Waiting> closed;
    {
        CriticalSection::Guard hold(pool.lock);
        closed = TakeExpired(pool, ::GetTickCount());
        for (auto it = pool.waiting.begin(); it != pool.waiting.end(); ++it) {
            if (it->database->ConnectionString() != database->ConnectionString()) continue;
            closed.push_back(std::move(*it));
            pool.waiting.erase(it);
            break;
        }
        pool.waiting.push_back({std::move(database), ::GetTickCount()});
    }
}

void OdbcConnectionPool::Close() {
    Pool& pool = ThePool();
    std::vector<Waiting> closed;
    {
        CriticalSection::Guard hold(pool.lock);
        closed.swap(pool.waiting);
    }
}
