#include "Vandrel/ThreadFailures.h"

#include <windows.h>

#include <map>

namespace {

// A slim lock holds no kernel object, so loading and unloading the library leaves no handle.
SRWLOCK lock = SRWLOCK_INIT;
std::map<DWORD, std::string>* messages = nullptr;  // by thread id; made at the first failure

class Exclusive {
public:
    Exclusive() { ::AcquireSRWLockExclusive(&lock); }
    ~Exclusive() { ::ReleaseSRWLockExclusive(&lock); }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;
};

}  // namespace

void ThreadFailures::Forget() {
    Exclusive hold;
    if (messages) messages->erase(::GetCurrentThreadId());
}

void ThreadFailures::Remember(const std::string& message) {
    Exclusive hold;
    if (!messages) messages = new std::map<DWORD, std::string>();
    (*messages)[::GetCurrentThreadId()] = message;
}

const char* ThreadFailures::Text() {
    Exclusive hold;
    if (!messages) return "";
    auto found = messages->find(::GetCurrentThreadId());
    return found == messages->end() ? "" : found->second.c_str();
}

void ThreadFailures::Clear() {
    Exclusive hold;
    delete messages;
    messages = nullptr;
}
