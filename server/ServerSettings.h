#pragma once
// The server's settings file: the DLL's own name with ".ini" in place of ".dll", beside it.
//
//   [Server]
//   Database=products.db        SQLite file; relative to the DLL's folder; default products.db
//   RequestLog=requests.log     file the request log is appended to; missing or empty: no log
//   Connection=Driver={...};... ODBC connection string; when set, the database is reached
//                               through ODBC and Database is not used
#include <string>

struct ServerSettings {
    std::wstring iniPath;
    std::wstring databasePath;    // full path
    std::wstring requestLogPath;  // full path, or empty for no log
    std::wstring connection;      // ODBC connection string, or empty for the SQLite file
};

// Reads the file now (a missing file gives the defaults).
ServerSettings ReadServerSettings();
