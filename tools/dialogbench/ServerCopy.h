#pragma once
// A copy of the reference server, registered for this process only: OmbrixServer.dll from
// beside this program copied into a folder of its own with a settings file that names the
// database (a SQLite file, or an ODBC connection string when `connection` is given) and a
// request log, when given; loaded, and its class object registered with
// CoRegisterClassObject, so every CoCreateInstance of the server in this process gets the copy
// whatever the machine's registration says. Benchmarks point the real dialog at any database
// this way without touching the prefix's registration.
#include <windows.h>
#include <objbase.h>

#include <functional>
#include <string>

#include "platform/ComPtr.h"
#include "protocol/IAppServer.h"

class ServerCopy {
public:
    // How the copy is loaded: now, or when the first server object is made, as COM loads a
    // registered in-process server (a benchmark of the first dialog of a process then times the
    // loading too, as a host meets it).
    enum class Loading { Now, AtFirstObject };

    // Throws Exception when the copy cannot be made, loaded or registered (loaded at the first
    // object: that object's creation fails instead). With `connection` set the copy reaches its
    // database through ODBC and `database` is not written. VANDREL_BENCH_SETTINGS, when set,
    // adds its settings (KEY=VALUE;KEY=VALUE) to the copy's.
    ServerCopy(const std::wstring& database, const std::wstring& folder, const std::wstring& requestLog = {},
               const std::wstring& connection = {}, Loading loading = Loading::Now);
    ~ServerCopy();
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;

private:
    class LoadingFactory;
    void Load();

    std::wstring dll_;
    std::wstring ini_;
    HMODULE module_ = nullptr;
    ComPtr<IClassFactory> factory_;     // the copy's own class object, once loaded
    ComPtr<IClassFactory> registered_;  // what is registered: factory_, or one that loads it first
    DWORD cookie_ = 0;
};

// A new folder for a server copy in the temporary folder, named after this process; removed
// with this object (after the copy in it has gone).
class ServerFolder {
public:
    explicit ServerFolder(const wchar_t* prefix);
    ~ServerFolder();
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

// A new object of the reference server (of the copy, once one is registered). Throws Exception
// when none can be made.
ComPtr<IAppServer> NewServerObject();

// A benchmark's main: runs body with COM initialised on the thread; an Exception it throws is
// reported on stderr after the program's name. Returns the exit status (1 after a failure).
int RunWithCom(const char* program, const std::function<void()>& body);

// A Count for AS_GetRecords that asks for every row of the sample tables and that no request of
// this process asked with before, so no result the server kept answers it: a benchmark that
// times the running of a text sends it with this.
inline long CountNotAskedBefore() {
    static long next = 1L << 30;
    return ++next;
}
