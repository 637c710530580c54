// startuprequests DB [DIALOGS]: what the server alone costs for the dialog's start-up requests,
// for the first dialog of a process and for the dialogs after it. Each dialog is a new server
// object (a new connection), as the dialog makes one per start-up, and sends the texts the
// dialog sends at start-up, in its order; every request asks with a Count not asked before, so
// no result the server kept answers it and every dialog runs its texts. Prints, per dialog, the
// milliseconds of creating the object and of each request (the COM call included), as the
// client sees them.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

struct Text {
    const wchar_t* provider;
    const wchar_t* sql;
    const char* label;
};

// The start-up's texts without its resets (which cost nothing).
const Text kStartUpTexts[] = {
    {L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT", "first 10"},
    {L"DataSetProvider2",
     L"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1", "groups"},
    {L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='0' ORDER BY PROD_ID", "members"},
    {L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='0' ORDER BY PROD_ID", "members"},
    {L"DataSetProvider2",
     L"SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) ORDER BY 1", "groups"},
};

double Request(IAppServer* server, const Text& t) {
    BStr provider{std::wstring_view(t.provider)};
    BStr text{std::wstring_view(t.sql)};
    long rows = 0;
    Variant params, owner, packet;
    double start = NowMs();
    HRESULT hr = server->AS_GetRecords(provider.Get(), CountNotAskedBefore(), &rows, kGetRecordsMetadata, text.Get(),
                                       params.Get(), owner.Get(), packet.Get());
    double end = NowMs();
    if (FAILED(hr)) throw Exception("AS_GetRecords failed");
    return end - start;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startuprequests C:\\path\\products.db [dialogs]\n");
        return 2;
    }
    return RunWithCom("startuprequests", [&] {
        const int dialogs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
        ServerFolder folder(L"startuprequests-");
        ServerCopy copy(WideFromAnsi(argv[1]), folder.Path());
        std::printf("dialog    create");
        for (const Text& t : kStartUpTexts) std::printf(" %9s", t.label);
        std::printf("     total (ms)\n");
        for (int d = 1; d <= dialogs; ++d) {
            double start = NowMs();
            ComPtr<IAppServer> server = NewServerObject();
            double created = NowMs();
            std::printf("%6d %9.2f", d, created - start);
            for (const Text& t : kStartUpTexts) std::printf(" %9.2f", Request(server.Get(), t));
            std::printf(" %9.2f\n", NowMs() - start);
        }
    });
}
