#pragma once
// What a client data set needs from the application server it reaches through a connection
// component: the records of a provider. The DCOM connection (appserver/) implements it, so the
// data layer does not depend on COM.
#include <cstdint>
#include <string>
#include <vector>

#include "components/Component.h"

// How the request's Params argument goes: null (an open) or empty (the reset).
enum class TRemoteParams { Null, Empty };

class TCustomRemoteServer : public TComponent {
public:
    explicit TCustomRemoteServer(TComponent* owner) : TComponent(owner) {}
    std::string ClassName() const override { return "TCustomRemoteServer"; }

    // AS_GetRecords: asks `provider` for `count` records (-1: all) running `commandText`, with the
    // given options; returns the data packet's bytes (empty when the answer holds none) and sets
    // recsOut. Strings are ANSI. Connects first when not connected. Fails with the server's own
    // description when the provider refuses. `spare` is memory the bytes may go into (the
    // previous packet's, say); its contents do not matter.
    virtual std::vector<uint8_t> GetRecords(const std::string& provider, long count, long& recsOut, long options,
                                            const std::string& commandText, TRemoteParams params,
                                            std::vector<uint8_t> spare = {}) = 0;
};
