// requesttimes DB TEXT|@FILE [N]: the time of one AS_GetRecords request for TEXT, through COM on the
// OmbrixServer.dll beside this program (DB a SQLite file, or "odbc:" and an ODBC connection string), in a process that does nothing else (databench keeps a
// connection of its own and the packets beside the server's, which under a 32-bit address space
// changes what the server can map at a million rows). Each of N rounds sends TEXT twice with a
// Count not asked before: the first is answered by running it, the second may be answered from
// the result the server kept. Prints the best of the rounds for both, in milliseconds, and the
// rows.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/BStr.h"
#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "platform/Exception.h"
#include "platform/Variant.h"
#include "protocol/IAppServer.h"
#include "server/com/ServerIds.h"
#include "tools/dialogbench/BenchClock.h"
#include "tools/dialogbench/ServerCopy.h"

namespace {

// One request; the packet is released before the next, as a client that drops its result does.
long Request(IAppServer* server, const BStr& provider, const BStr& text, long count = kGetRecordsAll) {
    long rows = 0;
    Variant params, owner, packet;
    HRESULT hr = server->AS_GetRecords(provider.Get(), count, &rows, kGetRecordsMetadata, text.Get(),
                                       params.Get(), owner.Get(), packet.Get());
    if (FAILED(hr)) throw Exception("AS_GetRecords failed");
    return rows;
}

// The SQL text: the argument in the ANSI code page, or with @FILE the UTF-8 text of FILE (a
// command line under Wine carries only what the code page holds).
std::wstring TextArgument(const char* arg) {
    if (arg[0] != '@') return WideFromAnsi(arg);
    FILE* f = std::fopen(arg + 1, "rb");
    if (!f) throw Exception(std::string("cannot read ") + (arg + 1));
    std::string utf8;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) utf8.append(buffer, n);
    std::fclose(f);
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
    return WideFromUtf8(utf8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: requesttimes C:\\path\\products.db|odbc:CONNECTION \"SQL\"|@C:\\path\\text.sql [rounds]\n");
        return 2;
    }
    return RunWithCom("requesttimes", [&] {
        const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
        const std::wstring sql = TextArgument(argv[2]);
        ServerFolder folder(L"requesttimes-");
        const std::string database = argv[1];
        const bool odbc = database.rfind("odbc:", 0) == 0;
        ServerCopy copy(odbc ? std::wstring() : WideFromAnsi(argv[1]), folder.Path(), {},
                        odbc ? WideFromAnsi(database.substr(5)) : std::wstring());
        ComPtr<IAppServer> server = NewServerObject();
        BStr provider{std::wstring_view(L"DataSetProvider1")};
        BStr text(sql);
        double run = 1e300, again = 1e300;
        long rows = Request(server.Get(), provider, text);  // warm-up
        for (int i = 0; i < rounds; ++i) {
            const long count = CountNotAskedBefore();
            double start = NowMs();
            Request(server.Get(), provider, text, count);
            double middle = NowMs();
            Request(server.Get(), provider, text, count);
            double end = NowMs();
            run = std::min(run, middle - start);
            again = std::min(again, end - middle);
        }
        std::printf("%9.2f %9.2f %8ld  %s\n", run, again, rows, Utf8FromWide(sql).c_str());
    });
}
