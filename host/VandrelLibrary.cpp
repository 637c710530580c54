#include "host/VandrelLibrary.h"

#include <csetjmp>

#include "Vandrel.h"

namespace {

// GCC has no __try/__except on i686: a vectored handler takes the library's exception when
// it is raised and jumps back to the call site, as an SEH handler would.
struct PendingCall {
    std::jmp_buf landing;
    std::string message;
    bool active = false;
};
PendingCall* pendingCall = nullptr;

LONG CALLBACK CatchVandrelFailure(EXCEPTION_POINTERS* info) {
    EXCEPTION_RECORD* record = info->ExceptionRecord;
    // Other exceptions, and those raised when no call is pending, go on to the next handler.
    if (!pendingCall || !pendingCall->active || record->ExceptionCode != VANDREL_FAILURE_CODE)
        return EXCEPTION_CONTINUE_SEARCH;
    // Copied before the jump, since the message is valid only while the exception is being
    // handled.
    if (record->NumberParameters >= VANDREL_FAILURE_PARAMETER_COUNT && record->ExceptionInformation[VANDREL_FAILURE_MESSAGE])
        pendingCall->message.assign(reinterpret_cast<const char*>(record->ExceptionInformation[VANDREL_FAILURE_MESSAGE]),
                                    static_cast<size_t>(record->ExceptionInformation[VANDREL_FAILURE_LENGTH]));
    pendingCall->active = false;
    std::longjmp(pendingCall->landing, 1);
}

}  // namespace

VandrelLibrary::VandrelLibrary(const char* path) {
    module_ = ::LoadLibraryA(path);
    if (!module_) return;
    showSearch_ = reinterpret_cast<VandrelShowSearchFn>(::GetProcAddress(module_, "ShowSearch"));
    getId_ = reinterpret_cast<VandrelGetIDFn>(::GetProcAddress(module_, "GetID"));
    getLastFailure_ = reinterpret_cast<VandrelGetLastFailureFn>(::GetProcAddress(module_, "GetLastFailure"));
}

VandrelLibrary::~VandrelLibrary() {
    if (module_) ::FreeLibrary(module_);
}

bool CallCatchingVandrelFailure(const std::function<int32_t()>& call, int32_t& result, std::string& failure) {
    PendingCall pending;
    // Kept so that a call made inside another hands the outer one its place back.
    PendingCall* outer = pendingCall;
    pendingCall = &pending;
    void* handler = ::AddVectoredExceptionHandler(1, CatchVandrelFailure);
    pending.active = true;
    bool returned = true;
    // Zero on the first pass, 1 after the handler's jump. handler and outer are not changed in
    // between, so they still hold their values for the cleanup; result is left as the caller set
    // it when the call fails.
    if (setjmp(pending.landing) == 0) {
        result = call();
    } else {
        returned = false;
        failure = pending.message;
    }
    ::RemoveVectoredExceptionHandler(handler);
    pendingCall = outer;
    return returned;
}

VandrelLibrary::Outcome VandrelLibrary::ShowSearch() {
    Outcome outcome;
    outcome.raised = !CallCatchingVandrelFailure([this] { return showSearch_(); }, outcome.result, outcome.failure);
    return outcome;
}

std::string VandrelLibrary::GetID() { return std::string(getId_()); }

const char* VandrelLibrary::GetIDAddress() { return getId_(); }

std::string VandrelLibrary::GetLastFailure() { return std::string(getLastFailure_()); }
