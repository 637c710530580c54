#include "VandrelCheck/InstallationCheck.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "FrmSearch/QueryTexts.h"
#include "VandrelCheck/HostFolder.h"
#include "VandrelCheck/IndexStart.h"
#include "VandrelCheck/ServerConnection.h"
#include "VandrelCheck/ServerRegistration.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "server/odbc/ConnectionText.h"

namespace {

constexpr wchar_t kProgId[] = L"Ombrix.OmbrixCore";
constexpr UINT kDialogCodePage = 950;
const char kTable[] = "PRODUCT";

std::string U8(const std::wstring& wide) { return Utf8FromWide(wide); }

std::string Ms(double milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", milliseconds);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The text of a result's cell whatever its column's family.
std::string Cell(const DataPacket& packet, size_t row, size_t column) {
    FieldType type = packet.Columns()[column].type;
    if (packet.IsNull(row, column)) return {};
    if (IsTextType(type)) return std::string(packet.Text(row, column));
    if (IsIntegerType(type)) return std::to_string(packet.Integer(row, column));
    return std::to_string(packet.Float(row, column));
}

// This build's bitness, the other one, and the regsvr32 that registers a server of this bitness
// on 64-bit Windows.
#ifdef _WIN64
const char kBits[] = "64-bit", kOtherBits[] = "32-bit";
#define VANDREL_REGSVR32 "C:\\Windows\\System32\\regsvr32.exe"
#define VANDREL_SERVER_FOLDER "C:\\Ombrix64"
#else
const char kBits[] = "32-bit", kOtherBits[] = "64-bit";
#define VANDREL_REGSVR32 "C:\\Windows\\SysWOW64\\regsvr32.exe"
#define VANDREL_SERVER_FOLDER "C:\\Ombrix"
#endif
const char kRegister[] =
    "from an administrator's command prompt run regsvr32 " VANDREL_SERVER_FOLDER "\\OmbrixServer.dll with the folder "
    "the server is in (on 64-bit Windows the one of the server's bitness: " VANDREL_REGSVR32 ").";
const char kMakeTable[] =
    "make the table from PRODUCT.sqlite.sql (PRODUCT.postgresql.sql on PostgreSQL) and load the products into it "
    "(INSTALL.txt, \"The PRODUCT table\").";

}  // namespace

InstallationCheck::InstallationCheck(CheckReport& report, CheckTarget target)
    : report_(report), target_(std::move(target)), record_(ProductRecord::FromDialogDefinition()) {}

void InstallationCheck::Run() {
    CodePage();
    Host();
    std::wstring serverDll;
    if (!Registration(serverDll)) return;
    ServerSettingsFile settings = ReadServerSettingsFile(serverDll);
    Settings(settings);
    std::unique_ptr<ServerConnection> server;
    try {
        server = std::make_unique<ServerConnection>(kProgId);
    } catch (const Exception& e) {
        report_.Fail("server", "the server object cannot be made: " + e.Message(), kRegister);
        return;
    }
    if (!Database(*server, settings) || !Table(*server)) return;
    if (settings.connection.empty()) SqliteIndexes(settings.databasePath);
    else PostgresSetUp(*server);
    FirstGroupList(*server);
}

void InstallationCheck::CodePage() {
    UINT page = ::GetACP();
    if (page == kDialogCodePage) {
        report_.Ok("code page", "the ANSI code page is 950 (Traditional Chinese, Big5): the dialog's captions, labels "
                                "and the products' names read as they should.");
        return;
    }
    report_.Fail("code page",
                 "the ANSI code page is " + std::to_string(page) +
                     ", not 950: every caption and label of the dialog, and every character of a product's name that "
                     "code page lacks, shows as \"????\", and GetID returns IDs in code page " +
                     std::to_string(page) + ".",
                 "set \"Language for non-Unicode programs\" to Chinese (Traditional, Taiwan) and restart Windows (under "
                 "Wine: start the till with LC_ALL=zh_TW.UTF-8).");
}

void InstallationCheck::Host() {
    HostFolder folder(target_.hostFolder);
    std::string where = U8(folder.Path());
    if (folder.HasFile(L"Vandrel.dll"))
        report_.Ok("Vandrel.dll", "beside the host, in " + where + ".");
    else
        report_.Fail("Vandrel.dll", "there is no Vandrel.dll in " + where + ": the host cannot load the dialog.",
                     "copy Vandrel.dll from the package into the folder of the host's executable.");
    std::string reason;
    if (folder.SettingsWritable(reason))
        report_.Ok("settings file", U8(folder.Path()) + "FormSearch.ini can be written: the dialog keeps its settings.");
    else
        report_.Fail("settings file",
                     where + "FormSearch.ini cannot be written (" + reason +
                         "): each close of the dialog is refused once with \"Unable to write to ...\".",
                     "give the clerk's account the right to write in " + where + ".");
    if (target_.hostExecutable.empty()) return;
    bool aware = false;
    std::string executable = U8(target_.hostExecutable);
    if (!ReadLargeAddressAware(target_.hostExecutable, aware, reason)) {
        report_.Fail("host", executable + " cannot be read: " + reason + ".", "name the till's own executable.");
    } else if (aware) {
        report_.Ok("host", executable + " is large-address-aware: on 64-bit Windows it has 4 GB of address space for "
                                        "long product lists.");
    } else {
        report_.Warn("host",
                     executable + " is not large-address-aware: its 2 GB of address space hold a list of the whole "
                                  "table only up to a few hundred thousand products; beyond that the dialog shows "
                                  "\"Out of memory\".",
                     "link the host with /LARGEADDRESSAWARE (mingw-w64: -Wl,--large-address-aware), or mark the "
                     "built one: editbin /LARGEADDRESSAWARE " + executable + ".");
    }
}

bool InstallationCheck::Registration(std::wstring& serverDll) {
    ServerRegistration found = FindServerRegistration(kProgId);
    switch (found.state) {
        case ServerRegistration::State::NoProgId:
            report_.Fail("registration", "Ombrix.OmbrixCore is not registered: the dialog fails with \"Invalid class "
                                         "string\".", kRegister);
            return false;
        case ServerRegistration::State::NoClass:
            report_.Fail("registration",
                         "Ombrix.OmbrixCore names the class " + U8(found.clsid) +
                             ", which has no DLL a " + kBits + " program can see: the dialog fails with \"Class not "
                             "registered\".",
                         std::string("run regsvr32 /u and then regsvr32 on the DLL in its final folder; ") + kRegister);
            return false;
        case ServerRegistration::State::OnlyInOtherView:
            report_.Fail("registration",
                         "the class " + U8(found.clsid) + " is registered in the " + kOtherBits +
                             " view of the registry only: a " + kBits + " till cannot load it "
                             "(\"Class not registered\").",
                         std::string("register the ") + kBits + " server with the regsvr32 of its bitness: "
                         VANDREL_REGSVR32 " " VANDREL_SERVER_FOLDER "\\OmbrixServer.dll.");
            return false;
        case ServerRegistration::State::Registered:
            break;
    }
    std::string dll = U8(found.dllPath);
    if (::GetFileAttributesW(found.dllPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report_.Fail("registration", "Ombrix.OmbrixCore is registered with " + dll + ", which does not exist.",
                     "put OmbrixServer.dll back there, or register it again in its new folder: " +
                         std::string(kRegister));
        return false;
    }
    report_.Ok("registration", "Ombrix.OmbrixCore is class " + U8(found.clsid) + ", in " + dll +
                                   " (" + kBits + " view, threading model " +
                                   (found.threadingModel.empty() ? std::string("none") : U8(found.threadingModel)) +
                                   ").");
    serverDll = found.dllPath;
    return true;
}

void InstallationCheck::Settings(const ServerSettingsFile& settings) {
    std::string path = U8(settings.path);
    std::string keys;
    for (const auto& [key, value] : settings.others) keys += ", " + U8(key) + "=" + U8(value);
    if (!settings.exists) {
        report_.Warn("server settings",
                     path + " does not exist: the server uses products.db beside it and keeps no request log.",
                     "copy OmbrixServer.ini from the package beside OmbrixServer.dll and set Database= in it.");
        return;
    }
    std::string database = settings.connection.empty()
                               ? "Database=" + U8(settings.databasePath)
                               : "Connection=" + MaskPasswords(U8(settings.connection));
    report_.Ok("server settings", path + ": " + database + keys + ".");
}

bool InstallationCheck::Database(ServerConnection& server, const ServerSettingsFile& settings) {
    std::string ini = U8(settings.path);
    bool sqlite = settings.connection.empty();
    std::string database = sqlite ? U8(settings.databasePath) : MaskPasswords(U8(settings.connection));
    if (sqlite && ::GetFileAttributesW(settings.databasePath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        report_.Fail("database", database + " does not exist: the dialog opens with \"Cannot open the database\" and "
                                            "empty lists.",
                     "set Database= in " + ini + " to the SQLite file with the PRODUCT table (a relative path is "
                     "taken from the server's folder), or make one: VandrelCheck /load PRODUCTS.csv FILE.");
        return false;
    }
    try {
        // The file's schema is read at the first statement that needs it; a connection is made at
        // the first request.
        ServerConnection::Answer answer = server.Run(sqlite ? "SELECT COUNT(*) AS N FROM sqlite_master" : "SELECT 1 AS N");
        report_.Ok("database", (sqlite ? "the SQLite file " + database + " opens read-only"
                                       : "the connection " + database + " is made") +
                                   " (" + Ms(answer.milliseconds) + ").");
        return true;
    } catch (const Exception& e) {
        // The server reads its other settings with the database's: a bad value fails the request.
        bool setting = e.Message().rfind("The setting ", 0) == 0;
        report_.Fail(setting ? "server settings" : "database", e.Message() + ".",
                     setting ? "correct that key in " + ini + " (OmbrixServer-reference.txt gives each key's range)."
                     : sqlite ? "Database= in " + ini + " must name an SQLite database that the till's account may read."
                            : "check Connection= in " + ini +
                                  ": the ODBC driver of the server's bitness (on 64-bit Windows the 32-bit one is listed by "
                                  "C:\\Windows\\SysWOW64\\odbcad32.exe, the 64-bit one by System32's), the "
                                  "database server's address and port, the role and its password (INSTALL.txt, \"A "
                                  "shared database server\").");
        return false;
    }
}

bool InstallationCheck::Table(ServerConnection& server) {
    ServerConnection::Answer probe;
    try {
        probe = server.Run(ProbeQuery(10, 0, kTable));
    } catch (const Exception& e) {
        report_.Fail("table PRODUCT", "the dialog's first request fails: " + e.Message() + ".", kMakeTable);
        return false;
    }
    const std::vector<PacketColumn>& columns = probe.packet.Columns();
    const std::vector<RecordField>& fields = record_.Fields();
    int problems = 0;
    auto problem = [&](const std::string& finding, const std::string& mend) {
        ++problems;
        report_.Fail("table PRODUCT", finding, mend);
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        const RecordField& field = fields[i];
        auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const PacketColumn& c) { return SameName(c.name, field.name); });
        std::string what = "the dialog's field " + std::to_string(i) + ", " + field.name + " (" +
                           FieldFamilyName(field.type) + ")";
        if (column == columns.end()) {
            problem("there is no column " + field.name + ", " + what.substr(4) +
                        ": every list fails with \"Field '...' not found\".",
                    kMakeTable);
        } else if (!ColumnFitsField(column->type, field.type)) {
            problem("the column " + column->name + " is of type " + FieldTypeName(column->type) + ", " + what.substr(4) +
                        " is not: every list fails with \"Type mismatch for field ...\".",
                    "declare it as PRODUCT.sqlite.sql does (text VARCHAR(n), Float DOUBLE PRECISION, Integer "
                    "INTEGER).");
        }
    }
    if (columns.size() != fields.size())
        problem("the table has " + std::to_string(columns.size()) + " columns, the dialog's record " +
                    std::to_string(fields.size()) +
                    ": the field choosers take the columns by position and go wrong past the record's last field.",
                "keep exactly the columns of PRODUCT.sqlite.sql.");
    for (size_t i = 0; problems == 0 && i < columns.size(); ++i) {
        if (SameName(columns[i].name, fields[i].name)) continue;
        problem("column " + std::to_string(i) + " is " + columns[i].name + ", where the dialog's record has " +
                    fields[i].name + ": the field choosers' labels and the grouping go by position and would "
                    "name the wrong columns.",
                "make the table anew in the order of PRODUCT.sqlite.sql and load the products into it.");
    }
    if (problems) return false;
    report_.Ok("table PRODUCT", "its " + std::to_string(columns.size()) +
                                    " columns are the dialog's record: the same names in the same order, the first "
                                    "a string, each of a type its field binds.");
    report_.Ok("probe", "the dialog's first request (" + ProbeQuery(10, 0, kTable) + ") took " +
                            Ms(probe.milliseconds) + ", " + std::to_string(probe.packet.RowCount()) + " rows.");
    return true;
}

void InstallationCheck::SqliteIndexes(const std::wstring& databasePath) {
    // Read here, on a read-only connection of this program: the server lets a text read the
    // catalogue's tables only, not its index list.
    std::vector<IndexStart> indexes;
    try {
        indexes = SqliteIndexStarts(databasePath, kTable);
    } catch (const Exception& e) {
        report_.Warn("indexes", "they cannot be read: " + e.Message() + ".", "");
        return;
    }
    struct Wanted { const char* field; const char* slowWithout; const char* create; };
    const Wanted wanted[] = {
        {"PROD_ID", "the group lists and members by product number",
         "make the table with PROD_ID as its PRIMARY KEY, as PRODUCT.sqlite.sql does."},
        {"PROD_NAME", "the group lists and members by name",
         "CREATE INDEX PRODUCT_NAME ON PRODUCT (PROD_NAME); ANALYZE;"},
        {"PROD_BARCODE", "the group lists and members by barcode",
         "CREATE INDEX PRODUCT_BARCODE ON PRODUCT (PROD_BARCODE); ANALYZE;"},
    };
    std::string found;
    for (const Wanted& w : wanted) {
        std::string name;
        for (const IndexStart& index : indexes)
            if (name.empty() && SameName(index.column, w.field) && SameName(index.collation, "BINARY") && !index.partial)
                name = index.name;
        if (name.empty())
            report_.Warn("indexes", std::string("no index begins with ") + w.field + ": " + w.slowWithout +
                                        " read and sort the whole table.", w.create);
        else
            found += (found.empty() ? "" : ", ") + name + " (" + w.field + ")";
    }
    if (!found.empty()) report_.Ok("indexes", "the quick search's fields have their indexes: " + found + ".");
}

void InstallationCheck::PostgresSetUp(ServerConnection& server) {
    auto one = [&](const std::string& sql) {
        DataPacket packet = server.Run(sql).packet;
        return packet.RowCount() ? Cell(packet, 0, 0) : std::string();
    };
    try {
        std::string collation = one("SELECT datcollate AS COLL FROM pg_database WHERE datname = current_database()");
        if (collation == "C" || collation == "POSIX")
            report_.Ok("collation", "the database compares text by its bytes (" + collation +
                                        "): the group lists stand in the order they have over SQLite.");
        else
            report_.Warn("collation",
                         "the database's collation is " + collation +
                             ": the group lists sort by its rules, not by the characters' bytes as over SQLite.",
                         "make the database with --locale=C (or declare the text columns COLLATE \"C\").");
        std::string writable = one(
            "SELECT CAST(has_table_privilege('product', 'INSERT') OR has_table_privilege('product', 'UPDATE') OR "
            "has_table_privilege('product', 'DELETE') AS INTEGER) AS W");
        if (writable == "0")
            report_.Ok("role", "the connection's role may only read the table.");
        else
            report_.Warn("role", "the connection's role may change the table; the server keeps its sessions read-only, "
                                 "but the lasting protection is the database's own.",
                         "log in with a role that may only read it: GRANT SELECT ON product TO till; ALTER ROLE till "
                         "SET default_transaction_read_only = on;");
        DataPacket indexes = server.Run("SELECT indexdef AS DEF FROM pg_indexes WHERE tablename = 'product'").packet;
        std::string all;
        for (size_t row = 0; row < indexes.RowCount(); ++row) all += Lower(Cell(indexes, row, 0)) + "\n";
        all.erase(std::remove_if(all.begin(), all.end(), [](char c) { return c == ' '; }), all.end());
        for (const char* cast : {"(prod_id)::text", "(prod_name)::text"}) {
            std::string plain = std::string(cast).substr(1, std::string(cast).find(')') - 1);
            for (size_t at; (at = all.find(cast)) != std::string::npos;) all.replace(at, std::string(cast).size(), plain);
        }
        const struct { const char* needle; const char* create; } wanted[] = {
            {"substr(prod_id,1,1)", "CREATE INDEX product_id_prefix1 ON product (substr(prod_id, 1, 1), prod_id);"},
            {"substr(prod_id,1,2)", "CREATE INDEX product_id_prefix2 ON product (substr(prod_id, 1, 2), prod_id);"},
            {"(prod_idtext_pattern_ops)", "CREATE INDEX product_id_pattern ON product (prod_id text_pattern_ops);"},
            {"(prod_nametext_pattern_ops)", "CREATE INDEX product_name_pattern ON product (prod_name text_pattern_ops);"},
        };
        int missing = 0;
        for (const auto& w : wanted) {
            if (all.find(w.needle) != std::string::npos) continue;
            ++missing;
            report_.Warn("indexes", std::string("no index on ") + w.needle + ": the dialog's texts on it scan the "
                                                                              "whole table.", std::string(w.create) + " ANALYZE product;");
        }
        if (!missing) report_.Ok("indexes", "the prefix and pattern indexes of PRODUCT.postgresql.sql are there.");
    } catch (const Exception& e) {
        report_.Warn("database server", "its set-up cannot be read: " + e.Message() + ".", "");
    }
}

void InstallationCheck::FirstGroupList(ServerConnection& server) {
    // The group list the next dialog opens with: the saved field and prefix length, if any.
    std::wstring settings = HostFolder(target_.hostFolder).Path() + L"FormSearch.ini";
    int index = static_cast<int>(::GetPrivateProfileIntW(L"FormSearch", L"Fieldindex1", 0, settings.c_str()));
    wchar_t length[64] = L"";
    ::GetPrivateProfileStringW(L"FormSearch", L"FLENGTH", L"", length, 64, settings.c_str());
    const std::vector<RecordField>& fields = record_.Fields();
    std::string field = fields[index >= 0 && static_cast<size_t>(index) < fields.size() ? index : 0].name;
    std::string lengthText = IsPlainIntegerText(U8(length)) ? U8(length) : "1";
    std::string text = GroupQuery(GroupQueryVariant::FieldChange, field, lengthText, kTable);
    try {
        ServerConnection::Answer answer = server.Run(text);
        report_.Ok("first group list", field + " cut to " + lengthText + ": " +
                                           std::to_string(answer.packet.RowCount()) + " groups in " +
                                           Ms(answer.milliseconds) + ".");
    } catch (const Exception& e) {
        report_.Fail("first group list", "the group list by " + field + " cut to " + lengthText + " fails: " +
                                             e.Message() + ".",
                     "a numeric field cannot be grouped on PostgreSQL: choose a text field in the dialog (or delete "
                     "FormSearch.ini beside the host to start from PROD_ID).");
    }
}
