/*
 * Serves records from an undecorated packet plus a thin layer of edits. Opening fetches or reuses
 * a packet, fills order_ with its row numbers and binds the fields; from then on each record
 * access goes through order_ to a stored row. That row is read from the packet, from changedRows_
 * once it has been edited, or from addedRows_ if it was inserted, and the packet itself is not
 * modified. Closing drops the order and the edits, and tells the provider so when a reset is owed.
 */
#include "data/CustomClientDataSet.h"

#include <optional>

#include "components/DefinitionValue.h"
#include "components/Reader.h"
#include "data/AnsiLeadBytes.h"
#include "data/CustomRemoteServer.h"
#include "data/Field.h"
#include "data/LocateMatch.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

constexpr long kAllRecords = -1;
constexpr long kMetadataOption = 1;
constexpr long kResetOption = 2;

}  // namespace

// The close has to happen in this destructor: once the base class destructor runs, virtual calls
// no longer reach the InternalClose defined here.
TCustomClientDataSet::~TCustomClientDataSet() {
    CloseForDestruction();
    if (remoteServer_) remoteServer_->RemoveFreeNotification(this);
}

void TCustomClientDataSet::SetRemoteServer(TCustomRemoteServer* server) {
    if (server == remoteServer_) return;
    // Both directions of the notification link to the old server are undone before the new one is
    // registered. Passing null just detaches.
    if (remoteServer_) {
        remoteServer_->RemoveFreeNotification(this);
        RemoveFreeNotification(remoteServer_);
    }
    remoteServer_ = server;
    if (remoteServer_) FreeNotification(remoteServer_);
}

void TCustomClientDataSet::Notification(TComponent* component, TOperation operation) {
    // Clears the pointer when the server goes away, so SendReset then does nothing and an open
    // without local data fails with the missing provider message.
    if (operation == TOperation::opRemove && component == remoteServer_) remoteServer_ = nullptr;
}

// ---- opening and closing ----

void TCustomClientDataSet::InternalOpen() {
    try {
        if (!hasLocalData_) {
            if (providerName_.empty() || !remoteServer_) Fail("Missing data provider or data packet");
            openedFromProvider_ = true;  // from here on the provider is owed a reset
            packet_ = FetchFromProvider();
        }
        LoadPacket();
    } catch (...) {
        // Undoes a partial open: fields bound before the failure are set back to -1, then the
        // fields made for columns are destroyed. A packet given through SetData is kept, so a
        // later open can try it again.
        ForgetRows();
        for (TField* field : FieldList()) BindField(field, -1);
        DestroyColumnFields();
        // Still false when the provider or server was missing, so that failure sends no reset.
        if (openedFromProvider_) {
            openedFromProvider_ = false;
            packet_ = DataPacket();
            if (!noResetCall_) SendReset();
        }
        throw;
    }
}

DataPacket TCustomClientDataSet::FetchFromProvider() {
    // Cleared before the call, so that if GetRecords or Decode throws, the flag of an earlier
    // packet cannot suppress the reset.
    noResetCall_ = false;
    long recsOut = 0;
    DataPacket packet = DataPacket::Decode(
        remoteServer_->GetRecords(providerName_, kAllRecords, recsOut, kMetadataOption, commandText_, TRemoteParams::Null));
    // A packet without the parameter counts as 0, which means a reset is owed.
    noResetCall_ = packet.Param(kNoResetCallParam).value_or(0) != 0;
    return packet;
}

void TCustomClientDataSet::LoadPacket() {
    ansiTexts_.Clear();
    order_.resize(packet_.RowCount());
    // Starts as the identity: three rows give 0, 1, 2. Inserts and deletes change this list, not
    // the packet.
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    addedRows_.clear();
    changedRows_.clear();
    rowChanged_.clear();
    if (HasFixedFields()) BindFieldsToColumns();
    else MakeFieldsFromColumns();
}

void TCustomClientDataSet::BindFieldsToColumns() {
    const std::vector<PacketColumn>& columns = packet_.Columns();
    std::vector<std::string> names;
    names.reserve(columns.size());
    // Converted once up front, since every fixed field searches the same names.
    for (const PacketColumn& column : columns) names.push_back(AnsiFromUtf8(column.name));
    // Driven by the fields, so a column that no field names is simply left unbound. With duplicate
    // column names the first one is taken.
    for (TField* field : FieldList()) {
        int found = -1;
        for (size_t i = 0; i < names.size() && found < 0; ++i)
            if (SameText(names[i], field->FieldName())) found = static_cast<int>(i);
        if (found < 0) Fail("Field '" + field->DisplayName() + "' not found");
        FieldType columnType = columns[static_cast<size_t>(found)].type;
        if (!field->AcceptsColumnType(columnType))
            Fail("Type mismatch for field '" + field->DisplayName() + "', expecting: " +
                 FieldTypeName(field->DataType()) + " actual: " + FieldTypeName(columnType));
        BindField(field, found);
    }
}

void TCustomClientDataSet::MakeFieldsFromColumns() {
    const std::vector<PacketColumn>& columns = packet_.Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const PacketColumn& column = columns[i];
        TField* field = CreateColumnField(column.type);
        field->SetFieldName(AnsiFromUtf8(column.name));
        field->SetSize(column.size);
        field->SetRequired(column.required);
        if (!column.displayLabel.empty()) field->SetDisplayLabel(AnsiFromUtf8(column.displayLabel));
        // The field number is the column index, which is what InternalValue later uses to index
        // the row.
        BindField(field, static_cast<int>(i));
    }
}

void TCustomClientDataSet::InternalClose() {
    // Worked out before openedFromProvider_ is cleared on the next line.
    const bool owesReset = openedFromProvider_ && !noResetCall_ && !ClosingForDestruction();
    openedFromProvider_ = false;
    ForgetRows();
    // The rows go with the close: a result of a million rows gives all its memory back at once.
    if (!hasLocalData_) packet_ = DataPacket();
    // Comes last, when the rows are already released; SendReset swallows standard exceptions, so a
    // failed call does not disturb the close.
    if (owesReset) SendReset();
}

// Leaves packet_ alone; the callers decide whether it goes, because a local packet must survive
// for reopening.
void TCustomClientDataSet::ForgetRows() {
    ansiTexts_.Clear();
    // Swapped with empty ones, so their memory goes too.
    std::vector<uint32_t>().swap(order_);
    std::vector<std::vector<TFieldValue>>().swap(addedRows_);
    changedRows_ = {};
    std::vector<bool>().swap(rowChanged_);
}

void TCustomClientDataSet::SendReset() {
    if (!remoteServer_) return;
    // The reset's answer, and a failure to deliver it, change nothing for the closed data set.
    try {
        long recsOut = 0;
        remoteServer_->GetRecords(providerName_, 0, recsOut, kResetOption, std::string(), TRemoteParams::Empty);
    } catch (const std::exception&) {
    }
}

// Returns nothing while closed, even if a packet from SetData is still held for the next open.
PacketBytes TCustomClientDataSet::Data() const { return Active() ? packet_.Bytes() : PacketBytes(); }

void TCustomClientDataSet::SetData(const PacketBytes& packet) {
    // Must precede the changes below: InternalClose uses hasLocalData_ to decide whether the old
    // packet is dropped, and a provider may still be owed its reset.
    Close();
    if (packet.empty()) {
        // An empty packet takes the local data away and leaves the data set closed; the next open
        // goes to the provider.
        hasLocalData_ = false;
        packet_ = DataPacket();
        return;
    }
    // Decoded before the flag is set, so if this throws, packet_ and hasLocalData_ keep the values
    // they had after the close.
    packet_ = DataPacket::Decode(packet);
    hasLocalData_ = true;
    Open();
}

// ---- records ----

bool TCustomClientDataSet::RowsAreThePacketAsIs() const {
    // Only inserts and deletes reorder; with neither, record i is packet row i.
    return rowChanged_.empty() && addedRows_.empty() && order_.size() == packet_.RowCount();
}

bool TCustomClientDataSet::RowIsStoredAsPacket(uint32_t row) const {
    // rowChanged_ is empty until the first edit of a packet row, so it must be tested before it is
    // indexed.
    return row < packet_.RowCount() && (rowChanged_.empty() || !rowChanged_[row]);
}

TFieldValue TCustomClientDataSet::PacketValue(uint32_t row, int column) const {
    const size_t c = static_cast<size_t>(column);
    // Nulls are sorted out first, so the typed reads below see only real values.
    if (packet_.IsNull(row, c)) return TFieldValue::Null();
    FieldType type = packet_.Columns()[c].type;
    if (IsFloatType(type)) return TFieldValue::Number(packet_.Float(row, c));
    if (IsIntegerType(type)) return TFieldValue::Number(packet_.Integer(row, c));
    // The cache is keyed by the packet row, not the record number, so its entries stay right when
    // inserts or deletes move records.
    return TFieldValue::Text(ansiTexts_.Text(row, static_cast<uint32_t>(c), packet_.Text(row, c)));
}

TFieldValue TCustomClientDataSet::InternalValue(int record, int fieldNo) const {
    const uint32_t row = order_[static_cast<size_t>(record)];
    if (RowIsStoredAsPacket(row)) return PacketValue(row, fieldNo);
    // With 100 packet rows, stored row 102 is addedRows_[2].
    if (row >= packet_.RowCount()) return addedRows_[row - packet_.RowCount()][static_cast<size_t>(fieldNo)];
    return changedRows_.at(row)[static_cast<size_t>(fieldNo)];
}

void TCustomClientDataSet::InternalPost(int record, const std::vector<std::pair<int, TFieldValue>>& values) {
    const uint32_t row = order_[static_cast<size_t>(record)];
    std::vector<TFieldValue>* stored = nullptr;
    if (row >= packet_.RowCount()) {
        stored = &addedRows_[row - packet_.RowCount()];
    } else {
        // Made at the first edit of a packet row; from then on InternalLocate can no longer take
        // its straight scan.
        if (rowChanged_.empty()) rowChanged_.assign(packet_.RowCount(), false);
        if (!rowChanged_[row]) {
            // The first edit copies the whole row, because InternalValue then reads every column
            // from the copy, including those not being posted. Later edits reuse it.
            std::vector<TFieldValue> copy;
            for (size_t c = 0; c < packet_.Columns().size(); ++c) copy.push_back(PacketValue(row, static_cast<int>(c)));
            changedRows_[row] = std::move(copy);
            rowChanged_[row] = true;
        }
        stored = &changedRows_[row];
    }
    for (const auto& [column, value] : values) (*stored)[static_cast<size_t>(column)] = value;
}

void TCustomClientDataSet::InternalInsert(int record, const std::vector<std::pair<int, TFieldValue>>& values) {
    std::vector<TFieldValue> row(packet_.Columns().size());
    for (const auto& [column, value] : values) row[static_cast<size_t>(column)] = value;
    addedRows_.push_back(std::move(row));
    // Computed after the push, hence the minus one: with 100 packet rows the first insert gets 100
    // and the second 101.
    const uint32_t id = static_cast<uint32_t>(packet_.RowCount() + addedRows_.size() - 1);
    // A record number equal to the record count appends.
    order_.insert(order_.begin() + record, id);
}

// Only the entry in order_ goes. An inserted row stays in addedRows_, since removing it would
// shift the rows behind it and the numbers in order_ would point to the wrong ones.
void TCustomClientDataSet::InternalDelete(int record) { order_.erase(order_.begin() + record); }

// Returns the first matching record in current order, or -1. The packet column's type decides
// between text and numeric comparison.
int TCustomClientDataSet::InternalLocate(const TField& field, const std::string& text, TLocateOptions options) const {
    const size_t column = static_cast<size_t>(field.FieldNo());
    const int count = InternalRecordCount();
    const FieldType type = packet_.Columns()[column].type;
    if (IsTextType(type)) {
        const bool partial = options.Contains(TLocateOption::loPartialKey);
        const bool caseless = options.Contains(TLocateOption::loCaseInsensitive);
        // Packet rows are compared in their UTF-8 form, so nothing is converted per row: every
        // byte of a UTF-8 multi-byte sequence is 0x80 or above, so the ASCII fold never touches
        // one. Rows edited here hold ANSI text and are compared with the code page's lead bytes.
        const TextLocateKey packetKey(Utf8FromAnsi(text), partial, caseless, NoLeadBytes());
        if (RowsAreThePacketAsIs()) {
            // The search box scans every row on every key: straight through the column.
            const DataPacket::TextColumn values = packet_.TextColumnAt(column);
            for (size_t row = 0; row < order_.size(); ++row)
                if (packetKey.Matches(values[row])) return static_cast<int>(row);
            return -1;
        }
        std::optional<TextLocateKey> ansiKey;
        for (int record = 0; record < count; ++record) {
            const uint32_t row = order_[static_cast<size_t>(record)];
            if (RowIsStoredAsPacket(row)) {
                if (packetKey.Matches(packet_.Text(row, column))) return record;
                continue;
            }
            // Built only when the first edited or inserted row is met, then reused for the rest of
            // the scan.
            if (!ansiKey) ansiKey.emplace(text, partial, caseless, AnsiLeadBytes());
            if (ansiKey->Matches(InternalValue(record, static_cast<int>(column)).text)) return record;
        }
        return -1;
    }
    // The search text is parsed once, and the numbers are then compared for exact equality.
    const double number = field.ParseText(text).number;
    const bool isFloat = IsFloatType(type);
    for (int record = 0; record < count; ++record) {
        const uint32_t row = order_[static_cast<size_t>(record)];
        if (RowIsStoredAsPacket(row)) {
            // Skipped so that a null is not mistaken for a number, such as when searching for 0.
            if (packet_.IsNull(row, column)) continue;
            const double value = isFloat ? packet_.Float(row, column) : packet_.Integer(row, column);
            if (value == number) return record;
            continue;
        }
        TFieldValue value = InternalValue(record, static_cast<int>(column));
        if (!value.isNull && value.number == number) return record;
    }
    return -1;
}

// ---- definition ----

bool TCustomClientDataSet::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "ProviderName")) {
        SetProviderName(reader.Text(value));
    } else if (SameText(name, "CommandText")) {
        SetCommandText(reader.Text(value));
    } else if (SameText(name, "RemoteServer")) {
        // Deferred because the server may be defined after this data set. The lambda runs from
        // ResolveFixups, once all properties have been read, and rejects a component of another
        // class.
        reader.DeferReference(value, [this](TComponent* target) {
            auto* server = ComponentAs<TCustomRemoteServer>(target);
            if (!server) throw Exception(target->Name() + " is not a remote server");
            SetRemoteServer(server);
        });
    } else if ((SameText(name, "Params") || SameText(name, "Aggregates")) &&
               value.kind == DefinitionValue::Kind::Collection && value.collection.empty()) {
        // No parameters and no aggregates: nothing to keep.
    } else {
        // Also reached by Params or Aggregates with items in them, leaving the base class to
        // accept or refuse them.
        return TDataSet::ReadProperty(name, value, reader);
    }
    return true;
}
