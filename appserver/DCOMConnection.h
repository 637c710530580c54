#pragma once
// The DCOM connection: creates the application server object by class identifier (ServerGUID)
// or, only when that is empty, by registered name (ServerName), on this machine or, with
// ComputerName set, on that machine; and calls AS_GetRecords on it for the client data sets.
//
// Stored as connected in the dialog definition, it connects in Loaded, once every reference is
// resolved. The object must support IDispatch. Each call asks it for IAppServer and calls
// through the vtable; an object without IAppServer is called late-bound (dispatch identifier
// 20000001). A COM failure reads as the system's message for its code; a provider's refusal
// carries the server's own description.
#include <string>

#include "data/CustomRemoteServer.h"
#include "platform/ComPtr.h"

class TDCOMConnection : public TCustomRemoteServer {
public:
    explicit TDCOMConnection(TComponent* owner) : TCustomRemoteServer(owner) {}
    ~TDCOMConnection() override;
    std::string ClassName() const override { return "TDCOMConnection"; }

    const std::string& ServerGUID() const { return serverGuid_; }
    void SetServerGUID(const std::string& guid) { serverGuid_ = guid; }
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(const std::string& name) { serverName_ = name; }
    const std::string& ComputerName() const { return computerName_; }
    void SetComputerName(const std::string& name) { computerName_ = name; }

    bool Connected() const { return static_cast<bool>(server_); }
    // Connecting fails with "Cannot connect, <name> must contain a valid ServerName or
    // ServerGUID" when both are empty, else with the system's message for the COM error.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    // The server object (nullptr while not connected).
    IDispatch* AppServer() const { return server_.Get(); }

    PacketBytes GetRecords(const std::string& provider, long count, long& recsOut, long options,
                           const std::string& commandText, TRemoteParams params) override;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Loaded() override;

private:
    void Connect();
    CLSID ServerClassId() const;
    PacketBytes GetRecordsThroughVtable(struct IAppServer* server, const std::string& provider, long count,
                                        long& recsOut, long options, const std::string& commandText,
                                        TRemoteParams params);
    PacketBytes GetRecordsThroughDispatch(const std::string& provider, long count, long& recsOut, long options,
                                          const std::string& commandText, TRemoteParams params);

    std::string serverGuid_;
    std::string serverName_;
    std::string computerName_;
    bool connectWhenLoaded_ = false;
    ComPtr<IDispatch> server_;
};
