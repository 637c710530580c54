#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Win32Handle.h"

std::wstring BuiltServerDll() {
    // The build passes the Unix path; Wine shows the root file system as drive Z:.
    std::string unix = OMBRIX_SERVER_DLL;
    std::wstring path = L"Z:";
    // "/build/a.dll" becomes "Z:\build\a.dll". The step through unsigned char stops sign
    // extension: byte 0xE9 widens to 0x00E9, not 0xFFE9.
    for (char c : unix) path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

std::string TestConnection(int rows) {
    const char* server = std::getenv("OMBRIX_TEST_CONNECTION");
    // Unset and empty count alike as no server. Otherwise rows = 500 appends
    // ";Database=products_500".
    if (!server || !*server) return {};
    return std::string(server) + ";Database=products_" + std::to_string(rows);
}

// The script runs under Unix through Wine's start /unix, which does not wait: the script writes
// a file when it is done.
namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }  // ASCII paths

// A Unix path as Wine shows it, on drive Z:.
std::wstring WindowsPath(const std::string& unix) {
    std::wstring path = L"Z:" + Wide(unix);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

}  // namespace

std::string ReadTestBedFile(const std::string& name) {
    const char* dir = std::getenv("OMBRIX_TEST_TESTBED");
    return dir ? ReadTextFile(WindowsPath(std::string(dir) + "/" + name)) : std::string();
}

bool ControlTestBed(const char* command) {
    const char* dir = std::getenv("OMBRIX_TEST_TESTBED");
    if (!dir) return false;
    auto wide = Wide;
    const std::string done = std::string(dir) + "/control-done";
    std::wstring doneWindows = WindowsPath(done);
    ::DeleteFileW(doneWindows.c_str());
    std::wstring line = L"start.exe /unix /usr/bin/env LC_ALL=C /bin/bash " + wide(OMBRIX_TESTBED_SCRIPT) + L" " +
                        wide(command) + L" " + wide(dir) + L" " + wide(done);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int i = 0; i < 600; ++i) {
        std::string status = ReadTextFile(doneWindows);
        if (!status.empty()) return status[0] == '0';
        ::Sleep(100);
    }
    return false;
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    // Tells apart folders that one process makes within the same clock tick, when process id and
    // tick count are equal.
    static int serial = 0;
    path_ = std::wstring(base) + L"ombrix-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(++serial) + L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

namespace {
// Needs a trailing backslash on folder, since "*" and the entry names are appended directly.
// Contents go first because RemoveDirectoryW takes only an empty folder.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following "." would recurse without end and ".." would delete the parent's contents.
            // In a do-while, continue still evaluates the condition, so the search moves on.
            if (name == L"." || name == L"..") continue;
            std::wstring full = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full + L"\\");
            else ::DeleteFileW(full.c_str());
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(folder.c_str());
}
}  // namespace

TempFolder::~TempFolder() { RemoveTree(path_); }

// Replaces existing content and writes the bytes unchanged, with no line-end conversion. A failed
// ASSERT leaves only this function; the caller carries on.
void WriteTextFile(const std::wstring& path, const std::string& text) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(static_cast<bool>(file));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

std::string ReadTextFile(const std::wstring& path) {
    // Sharing for writing lets the open succeed while another process still has the file open to
    // write it.
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    std::string text(::GetFileSize(file.get(), nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    // Keeps only the bytes really read, so a short or failed read leaves no padding of nulls.
    text.resize(read);
    return text;
}

std::wstring LastErrorDescription(IUnknown* server) {
    ComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(server->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()), S_OK);
    if (support) EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IAppServer), S_OK);
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the error object off the thread, so call this once, right after the
    // failing call; a second call would return "(no error info)".
    if (::GetErrorInfo(0, info.Out()) != S_OK || !info) return L"(no error info)";
    BStr description;
    info->GetDescription(description.Out());
    return std::wstring(description.View());
}

// The provider must not be null, as its length is measured here. A failed call is not reported as
// a test failure: the caller checks hr. If the server never sets the count, recsOut keeps its
// starting -99.
RecordsCall GetRecords(IAppServer* server, const wchar_t* provider, long count, long options,
                       const std::wstring& command) {
    RecordsCall call;
    BStr providerName{std::wstring_view(provider)};
    BStr commandText{std::wstring_view(command)};
    Variant params, ownerData;
    call.result.Clear();
    call.hr = server->AS_GetRecords(providerName.Get(), count, &call.recsOut, options, commandText.Get(),
                                    params.Get(), ownerData.Get(), call.result.Get());
    return call;
}
