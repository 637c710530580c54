#pragma once
// The server's settings file: the DLL's own name with ".ini" in place of ".dll", beside it.
//
//   [Server]
//   Database=products.db        SQLite file; relative to the DLL's folder; default products.db
//   RequestLog=requests.log     file the request log is appended to; missing or empty: no log
//   Connection=Driver={...};... ODBC connection string; when set, the database is reached
//                               through ODBC and Database is not used
//   QueryTimeout=30             seconds a request may run (1 to 86400); default 30
//   LockTimeout=5               seconds a request waits for another program's lock of the
//                               SQLite file (0 to 3600); default 5
//   ReadConnections=3           over ODBC (PostgreSQL): the most connections one large result
//                               is read on at once, the request's own included (1 to 8)
#include <string>

#include "server/request/RequestLimit.h"

struct ServerSettings {
    std::wstring iniPath;
    std::wstring databasePath;    // full path
    std::wstring requestLogPath;  // full path, or empty for no log
    std::wstring connection;      // ODBC connection string, or empty for the SQLite file
    RequestLimits limits;
    std::string problem;          // UTF-8: why a value cannot be used (every request fails with it), or empty
};

// Reads the file now (a missing file gives the defaults).
ServerSettings ReadServerSettings();
