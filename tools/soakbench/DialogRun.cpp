#include "tools/soakbench/DialogRun.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <memory>

#include "data/DataPacket.h"
#include "platform/BStr.h"
#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "platform/Exception.h"
#include "platform/Variant.h"
#include "platform/ErrorInfo.h"
#include "protocol/IAppServer.h"
#include "tools/dialogbench/BenchClock.h"
#include "tools/dialogbench/ServerCopy.h"

namespace {

// The description the server attached to a failed call (UTF-8), or the code when it gave none.
std::string FailureText(IAppServer* server, HRESULT hr) {
    if (std::optional<std::wstring> description = ErrorInfoDescription(server, IID_IAppServer))
        return Utf8FromWide(*description);
    char code[64];
    std::snprintf(code, sizeof code, "failed with HRESULT 0x%08lX and no description", static_cast<unsigned long>(hr));
    return code;
}

struct Outcome {
    bool failed = false;
    bool inexact = false;
    double ms = 0;
};

// What differs between the answer and the script's expectation; empty when they agree.
std::string CheckAnswer(const ScriptRequest& request, Variant& result, long recsOut) {
    if (result.Type() == VT_EMPTY) return request.expected->MismatchWithoutPacket(recsOut);
    try {
        HeldBytes held = TakeBytesFromVariant(result);
        DataPacket packet = DataPacket::Decode(PacketBytes(held.data, held.size, std::move(held.owner)));
        return request.expected->Mismatch(packet, recsOut);
    } catch (const Exception& e) {
        return "the answer cannot be read: " + e.Message();
    }
}

Outcome Send(IAppServer* server, const ScriptAction& action, const ScriptRequest& request, SoakTally& tally) {
    BStr provider{std::wstring_view(request.provider)};
    BStr text{std::wstring_view(request.text)};
    long recsOut = 0;
    Variant params, owner, result;
    const double start = NowMs();
    HRESULT hr = server->AS_GetRecords(provider.Get(), request.count, &recsOut, request.options, text.Get(),
                                       params.Get(), owner.Get(), result.Get());
    Outcome outcome;
    outcome.ms = NowMs() - start;
    tally.AddRequest(request.kind, outcome.ms);
    if (FAILED(hr)) {
        tally.AddFailure(request.kind, FailureText(server, hr));
        outcome.failed = true;
        return outcome;
    }
    std::string mismatch = CheckAnswer(request, result, recsOut);
    if (!mismatch.empty()) {
        tally.AddInexact(request.kind, action.name, request.text, mismatch);
        outcome.inexact = true;
    }
    return outcome;
}

// The reset a data set sends after its open was refused.
const ScriptRequest& ResetFor(const ScriptRequest& refused) {
    static const ScriptRequest products{RequestKind::Reset, L"DataSetProvider1", L"", 0, kGetRecordsReset,
                                        std::make_shared<const Expectation>(Expectation::NoResult())};
    static const ScriptRequest groups{RequestKind::Reset, L"DataSetProvider2", L"", 0, kGetRecordsReset,
                                      products.expected};
    return refused.provider == products.provider ? products : groups;
}

// The action's outcome: whether a request of it failed or was inexact, and its requests' time.
Outcome RunAction(IAppServer* server, const ScriptAction& action, SoakTally& tally) {
    Outcome whole;
    for (const ScriptRequest& request : action.requests) {
        Outcome o = Send(server, action, request, tally);
        whole.ms += o.ms;
        whole.inexact |= o.inexact;
        if (o.failed) {
            whole.failed = true;
            if (request.kind != RequestKind::Reset) whole.ms += Send(server, action, ResetFor(request), tally).ms;
            break;
        }
    }
    tally.AddAction(action.name, whole.ms, whole.failed, whole.inexact);
    return whole;
}

}  // namespace

void RunDialog(const DialogScript& script, SoakTally& tally) {
    ComPtr<IAppServer> server = NewServerObject();
    bool failed = false, inexact = false;
    for (const ScriptAction& action : script.Actions()) {
        Outcome o = RunAction(server.Get(), action, tally);
        failed |= o.failed;
        inexact |= o.inexact;
    }
    tally.AddDialog(failed, inexact);
}
