#pragma once
// How a host loads Vandrel.dll and calls its exports, catching the structured exception
// that ShowSearch raises when the dialog cannot be built.
#include <windows.h>

#include <cstdint>
#include <string>

#include <functional>

#include "Vandrel.h"

// Calls `call`; when it raises the library's structured exception, returns false with the
// exception's message instead of letting it go on.
bool CallCatchingVandrelFailure(const std::function<int32_t()>& call, int32_t& result, std::string& failure);

class VandrelLibrary {
public:
    explicit VandrelLibrary(const char* path = "Vandrel.dll");
    ~VandrelLibrary();
    VandrelLibrary(const VandrelLibrary&) = delete;
    VandrelLibrary& operator=(const VandrelLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    struct Outcome {
        bool raised = false;      // ShowSearch did not return: the failure below
        int32_t result = 0;       // -1 OK, 0 otherwise
        std::string failure;      // the failure's message when raised
    };
    Outcome ShowSearch();
    // The text GetID points to, copied at once as a host must.
    std::string GetID();
    const char* GetIDAddress();
    // The calling thread's last failure message (GetLastFailure), copied.
    std::string GetLastFailure();

private:
    HMODULE module_ = nullptr;
    VandrelShowSearchFn showSearch_ = nullptr;
    VandrelGetIDFn getId_ = nullptr;
    VandrelGetLastFailureFn getLastFailure_ = nullptr;
};
