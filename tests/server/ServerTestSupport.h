#pragma once
// Shared parts of the reference server's tests: a private folder with its own copy of the
// server DLL, settings file and sample database, and small COM helpers.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/Variant.h"
#include "protocol/IAppServer.h"

// The server DLL of this build, as a Windows path.
std::wstring BuiltServerDll();

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& Path() const { return path_; }  // with a trailing backslash

private:
    std::wstring path_;
};

// The ODBC connection string of the test bed's copy of the sample database of `rows` rows
// (OMBRIX_TEST_CONNECTION names the server, the database is products_ROWS), or empty when the
// tests run over SQLite alone.
std::string TestConnection(int rows);

// Runs pg-testbed.sh COMMAND (stop, start) on the test bed OMBRIX_TEST_TESTBED names and waits
// until it is done; false when there is no test bed or the command failed.
bool ControlTestBed(const char* command);

// The text of a file in the test bed's folder (OMBRIX_TEST_TESTBED), or empty.
std::string ReadTestBedFile(const std::string& name);

void WriteTextFile(const std::wstring& path, const std::string& text);
std::string ReadTextFile(const std::wstring& path);

// The error description the calling thread's error object holds (GetErrorInfo), after checking
// that the object says it supports error information for IAppServer.
std::wstring LastErrorDescription(IUnknown* server);

struct RecordsCall {
    HRESULT hr = E_FAIL;
    long recsOut = -99;
    Variant result;
    std::vector<uint8_t> Bytes() const { return BytesFromVariant(*result.Get()); }
};

// AS_GetRecords through the vtable.
RecordsCall GetRecords(IAppServer* server, const wchar_t* provider, long count, long options,
                       const std::wstring& command);
inline RecordsCall Open(IAppServer* server, const wchar_t* provider, const std::wstring& command) {
    return GetRecords(server, provider, kGetRecordsAll, kGetRecordsMetadata, command);
}
