#pragma once
// The application server as the dialog talks to it: one server object made from the ProgID,
// asked for records of DataSetProvider1 with SQL text, the answer a data packet.
#include <string>

#include "data/DataPacket.h"
#include "platform/ComPtr.h"
#include "protocol/IAppServer.h"

class ServerConnection {
public:
    // Creates the server object; throws Exception with the system's words when it cannot.
    explicit ServerConnection(const wchar_t* progId);

    struct Answer {
        DataPacket packet;
        double milliseconds = 0;  // the request, from the call to its answer
    };
    // Runs one text (UTF-8) for every row; throws Exception with the server's description of
    // a refusal (UTF-8).
    Answer Run(const std::string& sql);

private:
    ComPtr<IAppServer> server_;
};
