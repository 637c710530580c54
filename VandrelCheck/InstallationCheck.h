#pragma once
// Everything the product lookup needs on a till, checked from the till's folder in the order
// the dialog meets it: the code page, the host's folder, the server's registration and
// settings, the database, the PRODUCT table against the dialog's record, the indexes that make
// it fast, and the time of the dialog's first two requests. Each finding is a line of the
// report; a step whose ground is missing (no server, no table) is left out.
#include <string>

#include "VandrelCheck/CheckReport.h"
#include "VandrelCheck/ProductRecord.h"
#include "VandrelCheck/ServerSettingsFile.h"

class ServerConnection;

struct CheckTarget {
    std::wstring hostFolder;      // where the host's executable, Vandrel.dll and FormSearch.ini are
    std::wstring hostExecutable;  // empty when not given
};

class InstallationCheck {
public:
    InstallationCheck(CheckReport& report, CheckTarget target);
    void Run();

private:
    void CodePage();
    void Host();
    bool Registration(std::wstring& serverDll);
    void Settings(const ServerSettingsFile& settings);
    bool Database(ServerConnection& server, const ServerSettingsFile& settings);
    bool Table(ServerConnection& server);
    void SqliteIndexes(const std::wstring& databasePath);
    void PostgresSetUp(ServerConnection& server);
    void FirstGroupList(ServerConnection& server);

    CheckReport& report_;
    CheckTarget target_;
    ProductRecord record_;
};
