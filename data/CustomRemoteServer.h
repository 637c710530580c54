#pragma once
// What a client data set needs from the application server it reaches through a connection
// component: the records of a provider. The DCOM connection (appserver/) implements it, so the
// data layer does not depend on COM.
#include <cstdint>
#include <string>

#include "components/Component.h"
#include "data/PacketBytes.h"

// How the request's Params argument goes: null (an open) or empty (the reset).
enum class TRemoteParams { Null, Empty };

class TCustomRemoteServer : public TComponent {
public:
    explicit TCustomRemoteServer(TComponent* owner) : TComponent(owner) {}
    std::string ClassName() const override { return "TCustomRemoteServer"; }

    // AS_GetRecords: asks `provider` for `count` records (-1: all) running `commandText`, with the
    // given options; returns the data packet's bytes (empty when the answer holds none) and sets
    // recsOut. Strings are ANSI. Connects first when not connected. Fails with the server's own
    // description when the provider refuses. The bytes stay where the answer brought them: the
    // caller holds that memory for as long as it holds the bytes.
    virtual PacketBytes GetRecords(const std::string& provider, long count, long& recsOut, long options,
                                   const std::string& commandText, TRemoteParams params) = 0;
};
