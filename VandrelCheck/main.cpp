// VandrelCheck.exe: checks a till's installation of the product lookup, or loads a shop's
// products from CSV into a new SQLite database.
//
//   VandrelCheck [HOST.exe]            check, from the till's folder (or the host's, when given)
//   VandrelCheck /load FILE.csv FILE.db  make FILE.db with the PRODUCT table and load FILE.csv
//
// Exit code: 0 when everything the dialog needs is there (or the load succeeded), 1 otherwise,
// 2 for a wrong command line.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VandrelCheck/CheckReport.h"
#include "VandrelCheck/InstallationCheck.h"
#include "VandrelCheck/ProductLoader.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Module.h"

namespace {

std::vector<std::wstring> Arguments() {
    int count = 0;
    wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; list && i < count; ++i) arguments.emplace_back(list[i]);
    ::LocalFree(list);
    return arguments;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : path;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
}

void Print(const std::string& utf8) {
    std::printf("%s\n", AnsiFromUtf8(utf8).c_str());
    std::fflush(stdout);
}

int Usage() {
    Print("usage: VandrelCheck [HOST.exe]              checks this till's installation of the product lookup\n"
          "       VandrelCheck /load FILE.csv NEW.db   makes NEW.db with the PRODUCT table and loads FILE.csv");
    return 2;
}

int Load(const std::wstring& csv, const std::wstring& database) {
    std::vector<unsigned char> schema = ModuleResource("PRODUCTSQLITE");
    try {
        int64_t loaded = ProductLoader(std::string(schema.begin(), schema.end())).Load(csv, database);
        Print("loaded " + std::to_string(loaded) + " products into " + Utf8FromWide(FullPath(database)));
        return 0;
    } catch (const Exception& e) {
        Print("cannot load " + Utf8FromWide(csv) + ": " + e.Message());
        return 1;
    }
}

int Check(const std::vector<std::wstring>& arguments) {
    CheckTarget target;
    if (arguments.empty()) {
        target.hostFolder = FullPath(L".\\");
    } else {
        target.hostExecutable = FullPath(arguments[0]);
        target.hostFolder = FolderOf(target.hostExecutable);
    }
    CheckReport report;
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        Print("FAIL  COM cannot be initialised on this thread");
        return 1;
    }
    try {
        InstallationCheck(report, target).Run();
    } catch (const Exception& e) {
        report.Fail("check", e.Message(), "");
    }
    ::CoUninitialize();
    Print(report.Passed() ? "everything the dialog needs is there" + std::string(report.Warnings() ? " (see the WARN lines)" : "")
                          : std::to_string(report.Failures()) + " thing(s) to mend before the dialog works");
    return report.Passed() ? 0 : 1;
}

}  // namespace

int main() {
    std::vector<std::wstring> arguments = Arguments();
    if (!arguments.empty() && (arguments[0] == L"/?" || arguments[0] == L"-h" || arguments[0] == L"--help")) return Usage();
    if (!arguments.empty() && (_wcsicmp(arguments[0].c_str(), L"/load") == 0 || arguments[0] == L"--load")) {
        if (arguments.size() != 3) return Usage();
        return Load(arguments[1], arguments[2]);
    }
    if (arguments.size() > 1) return Usage();
    return Check(arguments);
}
