#include "host/VandrelLibrary.h"

#include <csetjmp>

#include "platform/StructuredException.h"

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
    if (!pendingCall || !pendingCall->active || record->ExceptionCode != kVandrelFailureCode)
        return EXCEPTION_CONTINUE_SEARCH;
    if (record->NumberParameters >= 2 && record->ExceptionInformation[0])
        pendingCall->message.assign(reinterpret_cast<const char*>(record->ExceptionInformation[0]),
                                    static_cast<size_t>(record->ExceptionInformation[1]));
    pendingCall->active = false;
    std::longjmp(pendingCall->landing, 1);
}

}  // namespace

VandrelLibrary::VandrelLibrary(const char* path) {
    module_ = ::LoadLibraryA(path);
    if (!module_) return;
    showSearch_ = reinterpret_cast<ShowSearchFn>(::GetProcAddress(module_, "ShowSearch"));
    getId_ = reinterpret_cast<GetIdFn>(::GetProcAddress(module_, "GetID"));
}

VandrelLibrary::~VandrelLibrary() {
    if (module_) ::FreeLibrary(module_);
}

bool CallCatchingVandrelFailure(const std::function<int32_t()>& call, int32_t& result, std::string& failure) {
    PendingCall pending;
    PendingCall* outer = pendingCall;
    pendingCall = &pending;
    void* handler = ::AddVectoredExceptionHandler(1, CatchVandrelFailure);
    pending.active = true;
    bool returned = true;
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
