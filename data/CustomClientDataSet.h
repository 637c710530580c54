#pragma once
// The client data set (TClientDataSet publishes it): the records of one provider of the application server, kept in the data
// packet they arrived in (a value is converted to the ANSI code page when it is read).
//
// Open asks the remote server's provider for every row of CommandText (AS_GetRecords: Count -1,
// Options 1 metadata, Params null, OwnerData empty), then binds the fixed fields to the result's
// columns by name, or, without fixed fields, makes one field per column. Binding fails with
// "<name>: Field '%s' not found" for a fixed field without a column and "<name>: Type mismatch
// for field '%s', expecting: %s actual: %s" for a column of another type family (%s: the field's
// display label, then the field's and the column's type names). A failed open leaves it closed
// and sends the reset.
//
// Close of a data set opened from its provider sends the reset (Count 0, Options 2, the rest
// empty; its result and failures ignored), except while it is destroyed and when the last packet
// set NO_RESET_CALL.
//
// The packet stays in the memory it was received in (the answer's byte array), held by the data
// set while it is open and let go when it closes, so a closed data set holds no rows.
//
// Data is the whole packet as received; SetData closes, takes the packet (its bytes are shared,
// never changed) and opens on it (no provider needed): it stays with the data set, so it
// reopens on it too.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/AnsiTextCache.h"
#include "data/DataPacket.h"
#include "data/DataSet.h"

class TCustomRemoteServer;

class TCustomClientDataSet : public TDataSet {
public:
    explicit TCustomClientDataSet(TComponent* owner) : TDataSet(owner) {}
    ~TCustomClientDataSet() override;
    std::string ClassName() const override { return "TCustomClientDataSet"; }

    const std::string& ProviderName() const { return providerName_; }
    void SetProviderName(const std::string& name) { providerName_ = name; }
    TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer* server);
    const std::string& CommandText() const { return commandText_; }
    void SetCommandText(const std::string& text) { commandText_ = text; }

    // The packet's bytes while open (edits made here are not in it); empty while closed.
    PacketBytes Data() const;
    void SetData(const PacketBytes& packet);
    void SetData(std::vector<uint8_t> packet) { SetData(PacketBytes(std::move(packet))); }
    // The decoded packet the rows come from (valid while open).
    const DataPacket& Packet() const { return packet_; }

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override { return static_cast<int>(order_.size()); }
    TFieldValue InternalValue(int record, int fieldNo) const override;
    void InternalPost(int record, const std::vector<std::pair<int, TFieldValue>>& values) override;
    void InternalInsert(int record, const std::vector<std::pair<int, TFieldValue>>& values) override;
    void InternalDelete(int record) override;
    int InternalLocate(const TField& field, const std::string& text, TLocateOptions options) const override;

private:
    DataPacket FetchFromProvider();
    void LoadPacket();
    void BindFieldsToColumns();
    void MakeFieldsFromColumns();
    void SendReset();
    // Drops the record order and the edits, and their memory.
    void ForgetRows();
    TFieldValue PacketValue(uint32_t row, int column) const;
    bool RowIsStoredAsPacket(uint32_t row) const;
    bool RowsAreThePacketAsIs() const;

    std::string providerName_;
    TCustomRemoteServer* remoteServer_ = nullptr;
    std::string commandText_;

    DataPacket packet_;
    mutable AnsiTextCache ansiTexts_;  // the packet's texts as read, converted once
    bool hasLocalData_ = false;     // SetData gave it a packet of its own
    bool openedFromProvider_ = false;
    bool noResetCall_ = false;
    // Record i (current order) is stored row order_[i]: rows below the packet's row count are
    // the packet's; the rest are records added here (addedRows_). Edited packet rows keep their
    // new values in changedRows_.
    std::vector<uint32_t> order_;
    std::vector<std::vector<TFieldValue>> addedRows_;
    std::unordered_map<uint32_t, std::vector<TFieldValue>> changedRows_;
    std::vector<bool> rowChanged_;  // by packet row; empty until the first edit
};
