// Forced into GoogleTest's translation units in the Windows build: the win32 thread model has
// no std::mutex, so GoogleTest's Notification is supplied here on a Win32 event instead.
#pragma once
#include <windows.h>

namespace testing {
namespace internal {
class Notification {
public:
    Notification() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { ::CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { ::SetEvent(event_); }
    void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};
}  // namespace internal
}  // namespace testing
