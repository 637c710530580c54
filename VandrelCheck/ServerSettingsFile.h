#pragma once
// The server's settings as the server reads them (section [Server] of the .ini named like its
// DLL, beside it), for the report: which database or connection, and the other keys as written.
#include <string>
#include <utility>
#include <vector>

struct ServerSettingsFile {
    std::wstring path;            // the .ini beside the DLL
    bool exists = false;
    std::wstring databasePath;    // Database=, full path (default products.db beside the DLL)
    std::wstring connection;      // Connection=, or empty for the SQLite file
    std::vector<std::pair<std::wstring, std::wstring>> others;  // the other keys that are set, as written
};

ServerSettingsFile ReadServerSettingsFile(const std::wstring& serverDllPath);
