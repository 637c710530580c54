// databench ROWS=DB.db...: for each database and each query text of the dialog, the time
//   sqlite  SQLite alone: prepare, step every row and read every value (read-only connection
//           with the server's settings)
//   path    the whole data path as the client takes it: AS_GetRecords through COM on
//           OmbrixServer.dll (SQLite, packet encoding, the SAFEARRAY), the array taken over where
//           it lies (TakeBytesFromVariant) and DataPacket::Decode
//   copy    the same path with a client that copies the bytes out of the array first
//           (BytesFromVariant), for comparison
//   again   the path for the same text sent a second time in a row (a result the server kept)
//   engine  the server's engine alone in this process (SQLite and the packet encoding)
//   decode  DataPacket::Decode of the packet alone
// and the ratio path / sqlite. The server answers the dialog's prefix texts from an index where
// one serves, so for those path can be below sqlite, which runs each text as written. Each timed
// path and copy run asks with a Count not asked before, so no result the server kept answers it.
// The machine may be busy with other work, so sqlite and path runs alternate and each figure is
// the best of its runs. The server DLL beside this program is copied with its own settings file
// (a request log only with --log) into a temporary folder and registered for this process only.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/IAppServer.h"
#include "data/DataPacket.h"
#include "platform/BStr.h"
#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "platform/Exception.h"
#include "platform/Variant.h"
#include "server/sqlite/ProductDatabase.h"
#include "server/com/ServerIds.h"
#include "server/sql/SqlText.h"
#include "server/sqlite/SqliteConnection.h"
#include "server/sqlite/SqliteStatement.h"
#include "tools/databench/SqliteReadAll.h"
#include "tools/dialogbench/BenchClock.h"
#include "tools/dialogbench/ServerCopy.h"

namespace {

struct Text {
    const char* label;
    const wchar_t* provider;
    std::string sql;  // UTF-8
};

std::vector<Text> Texts() {
    return {
        {"probe", L"DataSetProvider1", "SELECT First 10 Skip 0 * FROM PRODUCT"},
        {"group start-up (PROD_ID,2)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) ORDER BY 1"},
        {"group field change (PROD_ID,1)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1"},
        {"group length change (PROD_ID,3)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_ID,1,3) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,3)"},
        {"group field change (PROD_NAME,2)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_NAME,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,2) Order by 1"},
        {"group length change (PROD_ID,9)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_ID,1,9) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,9)"},
        {"member (PROD_ID,2)='A1'", L"DataSetProvider1",
         "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID"},
        {"member (PROD_ID,1)='A'", L"DataSetProvider1",
         "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A' ORDER BY PROD_ID"},
        {"member (PROD_NAME,2)='統一'", L"DataSetProvider1",
         "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,2)='統一' ORDER BY PROD_NAME"},
        {"group field change (PROD_NAME,1)", L"DataSetProvider2",
         "SELECT SUBSTR(PROD_NAME,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,1) Order by 1"},
        {"member (PROD_NAME,1)='統'", L"DataSetProvider1",
         "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_NAME,1,1)='統' ORDER BY PROD_NAME"},
        {"member (PROD_ID,3)='A10'", L"DataSetProvider1",
         "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,3)='A10' ORDER BY PROD_ID"},
        {"free HI_ITEMID = '02'", L"DataSetProvider1", "SELECT * FROM PRODUCT\r\n WHERE HI_ITEMID = '02'\r\n"},
        {"free PROD_NAME Like '%茶%'", L"DataSetProvider1", "SELECT * FROM PRODUCT\r\n WHERE PROD_NAME Like '%茶%'\r\n"},
    };
}

double TimeOnce(const std::function<void()>& f) {
    double start = NowMs();
    f();
    return NowMs() - start;
}

// Times f: one warm-up run, then the best of `repeat` runs.
double Time(int repeat, const std::function<void()>& f) {
    f();
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) best = std::min(best, TimeOnce(f));
    return best;
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw Exception(what);
}

// SQLite alone: the rows, every value read as the server reads it.
long SqliteOnly(sqlite3* db, const std::string& sql) {
    SqliteStatement stmt = SqliteStatement::Prepare(db, RewriteFirstSkip(sql));
    Check(static_cast<bool>(stmt), sqlite3_errmsg(db));
    long rows = 0;
    ReadEveryValue(stmt.get(), rows);
    return rows;
}

struct Result {
    long rows = 0;
    size_t bytes = 0;
    double sqlite = 0, path = 0, again = 0, copy = 0, engine = 0, decode = 0;
};

void Bench(long tableRows, const std::wstring& database, int repeat, const std::wstring& requestLog) {
    std::vector<Text> texts = Texts();
    std::vector<Result> results(texts.size());
    const std::string db8 = Utf8FromWide(database);

    // SQLite alone on a connection of this program, and the whole path through the server.
    SqliteConnection db;
    Check(db.Open(db8, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) == SQLITE_OK, "cannot open " + db8);
    sqlite3_exec(db.get(), "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY;", nullptr,
                 nullptr, nullptr);
    {
        ServerFolder folder(L"databench-");
        ServerCopy copy(database, folder.Path(), requestLog);
        ComPtr<IAppServer> server = NewServerObject();
        for (size_t i = 0; i < texts.size(); ++i) {
            BStr provider{std::wstring_view(texts[i].provider)};
            BStr command(WideFromUtf8(texts[i].sql));
            auto sqliteRun = [&] { results[i].rows = SqliteOnly(db.get(), texts[i].sql); };
            auto pathRun = [&](long count) {
                long recs = 0;
                Variant params, owner, packet;
                HRESULT hr = server->AS_GetRecords(provider.Get(), count, &recs, kGetRecordsMetadata,
                                                   command.Get(), params.Get(), owner.Get(), packet.Get());
                Check(SUCCEEDED(hr), "AS_GetRecords failed for " + std::string(texts[i].label));
                HeldBytes held = TakeBytesFromVariant(packet);
                DataPacket decoded = DataPacket::Decode(PacketBytes(held.data, held.size, std::move(held.owner)));
                Check(static_cast<long>(decoded.RowCount()) == results[i].rows && recs == results[i].rows,
                      "row counts differ for " + std::string(texts[i].label));
                results[i].bytes = decoded.Bytes().size();
            };
            auto copyRun = [&](long count) {
                long recs = 0;
                Variant params, owner, packet;
                HRESULT hr = server->AS_GetRecords(provider.Get(), count, &recs, kGetRecordsMetadata,
                                                   command.Get(), params.Get(), owner.Get(), packet.Get());
                Check(SUCCEEDED(hr), "AS_GetRecords failed");
                DataPacket decoded = DataPacket::Decode(BytesFromVariant(*packet.Get()));
                Check(static_cast<long>(decoded.RowCount()) == results[i].rows, "row counts differ");
            };
            sqliteRun();  // warm-up, and the row count the path is checked against
            pathRun(kGetRecordsAll);
            copyRun(kGetRecordsAll);
            results[i].sqlite = results[i].path = results[i].again = results[i].copy = 1e300;
            for (int k = 0; k < repeat; ++k) {
                results[i].sqlite = std::min(results[i].sqlite, TimeOnce(sqliteRun));
                const long count = CountNotAskedBefore();
                results[i].path = std::min(results[i].path, TimeOnce([&] { pathRun(count); }));
                results[i].again = std::min(results[i].again, TimeOnce([&] { pathRun(count); }));
                results[i].copy = std::min(results[i].copy, TimeOnce([&] { copyRun(CountNotAskedBefore()); }));
            }
        }
    }
    db.Close();

    // 3. The parts: the engine in this process, and decoding alone.
    {
        ProductDatabase engine(db8);
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string sql = RewriteFirstSkip(texts[i].sql);
            std::vector<uint8_t> bytes;
            results[i].engine = Time(repeat, [&] { bytes = engine.Run(sql, -1).packet; });
            // Decoded where the bytes lie, as the client decodes its packet: no copy timed with it.
            auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
            const PacketBytes packet(kept->data(), kept->size(), kept);
            results[i].decode = Time(repeat, [&] { DataPacket::Decode(packet); });
        }
    }

    std::printf("\nPRODUCT with %ld rows (%s), best of %d runs, milliseconds\n", tableRows, db8.c_str(), repeat);
    std::printf("%-34s %8s %9s %9s %9s %7s %9s %9s %7s %9s %8s\n", "text", "rows", "packet KB", "sqlite", "path",
                "ratio", "again", "copy", "ratio", "engine", "decode");
    for (size_t i = 0; i < texts.size(); ++i) {
        const Result& r = results[i];
        std::printf("%-34s %8ld %9zu %9.2f %9.2f %6.2fx %9.2f %9.2f %6.2fx %9.2f %8.2f\n", texts[i].label, r.rows,
                    r.bytes / 1024, r.sqlite, r.path, r.path / r.sqlite, r.again, r.copy, r.copy / r.sqlite, r.engine,
                    r.decode);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: databench [--repeat N] [--log C:\\path\\requests.log] ROWS=C:\\path\\products.db ...\n");
        return 2;
    }
    return RunWithCom("databench", [&] {
        int repeat = 5;
        std::wstring requestLog;  // none
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            if (arg == "--repeat" && i + 1 < argc) {
                repeat = std::max(1, std::atoi(argv[++i]));
                continue;
            }
            if (arg == "--log" && i + 1 < argc) {  // the server's request log, appended to
                requestLog = WideFromAnsi(argv[++i]);
                continue;
            }
            size_t eq = arg.find('=');
            Check(eq != std::string::npos, "not ROWS=FILE: " + arg);
            Bench(std::atol(arg.substr(0, eq).c_str()), WideFromAnsi(arg.substr(eq + 1)), repeat, requestLog);
        }
    });
}
