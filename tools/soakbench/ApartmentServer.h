#pragma once
// The server copy's class object registered for the calling thread's apartment as well. COM
// finds a class object registered with CoRegisterClassObject only from the apartment that
// registered it, and each reader thread is a single-threaded apartment of its own, as the thread
// of each till's dialog is; so every thread registers the copy's class object (ServerCopy has
// loaded it) for itself. NewServerObject on that thread then makes objects of the copy.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "platform/ComPtr.h"

class ApartmentServer {
public:
    // `dll`: the full path of the loaded copy of OmbrixServer.dll. Throws Exception when it is
    // not loaded or its class object cannot be registered.
    explicit ApartmentServer(const std::wstring& dll);
    ~ApartmentServer();
    ApartmentServer(const ApartmentServer&) = delete;
    ApartmentServer& operator=(const ApartmentServer&) = delete;

private:
    ComPtr<IClassFactory> factory_;
    DWORD cookie_ = 0;
};
