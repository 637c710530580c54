#pragma once
// Where COM finds the application server for a program of this build's bitness: the ProgID's
// class and the class's in-process DLL in the registry's view of that bitness (32-bit or
// 64-bit), as the dialog's CoCreateInstance would find them.
#include <string>

struct ServerRegistration {
    enum class State {
        Registered,
        NoProgId,          // the ProgID is not registered at all ("Invalid class string")
        NoClass,           // the ProgID names a class with no DLL in this bitness's view
        OnlyInOtherView,   // the class's DLL is registered in the other bitness's view only
    };
    State state = State::NoProgId;
    std::wstring clsid;          // {...}
    std::wstring dllPath;        // as registered (environment variables expanded)
    std::wstring threadingModel;
};

ServerRegistration FindServerRegistration(const wchar_t* progId);
