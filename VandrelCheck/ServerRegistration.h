#pragma once
// Where COM finds the application server for a 32-bit program: the ProgID's class and the
// class's in-process DLL in the registry's 32-bit view, as the dialog's CoCreateInstance
// would find them.
#include <string>

struct ServerRegistration {
    enum class State {
        Registered,
        NoProgId,          // the ProgID is not registered at all ("Invalid class string")
        NoClass,           // the ProgID names a class with no DLL in the 32-bit view
        OnlyIn64BitView,   // the class's DLL is registered in the 64-bit view only
    };
    State state = State::NoProgId;
    std::wstring clsid;          // {...}
    std::wstring dllPath;        // as registered (environment variables expanded)
    std::wstring threadingModel;
};

ServerRegistration FindServerRegistration(const wchar_t* progId);
