#pragma once
// The data set: an ordered list of records with a current row, the fields that read and write
// it, the navigation and editing operations, and the events and link notifications that come
// with them. TDataSet is abstract; TCustomClientDataSet provides the records.
//
// Records are numbered from 0 in the data set's current order for random access (grids that
// draw only their visible rows read a record's text without moving the current row); RecNo
// counts from 1 as the platform's does.
//
// Events (sender: the data set):
//   BeforeOpen   before an open starts;  AfterOpen  once it is open; when it has at least one
//                row, AfterScroll follows right after AfterOpen.
//   AfterClose   once it is closed (not while it is being destroyed).
//   BeforeScroll before a move of the current row; AfterScroll after the row moved. Locate runs
//                BeforeScroll always and AfterScroll when it finds a row, also when the row found
//                is the current one. A move that does not change the row (MoveBy(0), Next on
//                the last row, Prior on the first) runs neither.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "components/Component.h"
#include "components/Reader.h"
#include "protocol/FieldType.h"
#include "data/FieldValue.h"

class TField;
class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
// A set of TLocateOption values.
class TLocateOptions {
public:
    TLocateOptions() = default;
    TLocateOptions(std::initializer_list<TLocateOption> options) {
        for (TLocateOption o : options) bits_ |= static_cast<int>(o);
    }
    bool Contains(TLocateOption o) const { return (bits_ & static_cast<int>(o)) != 0; }
    void Include(TLocateOption o) { bits_ |= static_cast<int>(o); }
    void Exclude(TLocateOption o) { bits_ &= ~static_cast<int>(o); }
    bool operator==(const TLocateOptions& o) const { return bits_ == o.bits_; }

private:
    int bits_ = 0;
};

// What a data set tells its data sources' links (see DataLink.h).
enum class TDataEvent {
    ActiveChange,    // opened or closed
    StateChange,     // edit state changed
    DataSetScroll,   // the current row moved (info: the distance, 0 for a locate)
    DataSetChange,   // rows reloaded, inserted, deleted, or an edit cancelled
    RecordChange,    // a field value changed (info: the TField*, 0 for the whole record)
    LayoutChange,    // the field list or a field's label changed
};

class TDataSet : public TComponent {
public:
    ~TDataSet() override;
    std::string ClassName() const override { return "TDataSet"; }

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return state_; }

    // Navigation. Each fails with "<name>: Cannot perform this operation on a closed dataset"
    // while closed; a pending edit is posted first.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    int RecNo() const;            // 1-based; 0 when there are no records
    void SetRecNo(int recNo);     // clamped to the records there are
    int RecordCount() const;
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // The current record, 0-based; -1 when there is none.
    int RecordIndex() const { return Active() ? current_ : -1; }

    // Moves to the first record, from the first in the current order, whose field matches.
    // Text fields: with loPartialKey the value begins with the text, otherwise equals it; with
    // loCaseInsensitive ASCII letter case is ignored. Integer and float fields: the text must be
    // a number (else the conversion error) and equal the value. Every character is literal.
    // Returns false and leaves the row when nothing matches.
    bool Locate(const std::string& fieldName, const std::string& text, TLocateOptions options);

    // Fields.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Fails with "List index out of bounds (%d)".
    TField* Fields(int index) const;
    TField* FindField(const std::string& fieldName) const;
    // Fails with "<name>: Field '%s' not found".
    TField* FieldByName(const std::string& fieldName) const;
    const std::vector<TField*>& FieldList() const { return fields_; }

    // Random access for grids: a record's value, display text or edit text, without moving the
    // current row. The current record reads its edited values while it is being edited.
    TFieldValue ValueAt(int record, const TField& field) const;
    std::string DisplayTextAt(int record, int fieldIndex) const;
    std::string EditTextAt(int record, int fieldIndex) const;

    // Editing in place; nothing goes to the server.
    void Edit();
    void Insert();   // a new record before the current one
    void Append();   // a new record after the last one
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    virtual bool CanModify() const { return Active() && !readOnly_; }

    TNotifyEvent BeforeOpen;
    TNotifyEvent AfterOpen;
    TNotifyEvent AfterClose;
    TNotifyEvent BeforeScroll;
    TNotifyEvent AfterScroll;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

    // Data sources attach themselves here (see DataSource.h).
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    // Fields join and leave (TField::SetDataSet).
    void AddField(TField* field);
    void RemoveField(TField* field);
    void MoveField(TField* field, int index);
    // Told by a field whose label changed.
    void FieldLayoutChanged() { DataEvent(TDataEvent::LayoutChange, 0); }

protected:
    explicit TDataSet(TComponent* owner);

    // What a concrete data set provides. InternalOpen loads the records and binds the fields
    // (making them from the columns when there are no fixed fields); a failure leaves it closed.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    virtual TFieldValue InternalValue(int record, int fieldNo) const = 0;
    // Stores the edited values of a record (fieldNo, value pairs for the fields that changed).
    virtual void InternalPost(int record, const std::vector<std::pair<int, TFieldValue>>& values) = 0;
    // Adds a record at `record` (0..count) with values for the given columns, nulls elsewhere.
    virtual void InternalInsert(int record, const std::vector<std::pair<int, TFieldValue>>& values) = 0;
    virtual void InternalDelete(int record) = 0;
    // The first record matching, or -1. The default reads every value; a data set that can
    // compare its stored form directly overrides it.
    virtual int InternalLocate(const TField& field, const std::string& text, TLocateOptions options) const;

    bool HasFixedFields() const;
    // Frees the fields made from result columns.
    void DestroyColumnFields();
    // Makes a field of the class for a column type, owned by this data set.
    TField* CreateColumnField(FieldType type);
    void BindField(TField* field, int fieldNo);
    // Closes without events or requests, for the concrete class's destructor.
    void CloseForDestruction();
    bool ClosingForDestruction() const { return closingForDestruction_; }
    void DataEvent(TDataEvent event, intptr_t info);
    [[noreturn]] void Fail(const std::string& message) const;

private:
    friend class TField;
    TFieldValue CurrentValue(const TField& field) const;
    void SetCurrentValue(TField& field, TFieldValue value);
    void CheckActive() const;
    void CheckBrowseMode();
    void CheckEditing(const TField& field) const;
    void BeginEditing(TDataSetState state, int position);
    void EndEditing();
    void ScrollTo(int record);
    void SetState(TDataSetState state);
    void Fire(const TNotifyEvent& event);
    int FieldIndexOf(const TField& field) const;

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TField*> fields_;
    std::vector<TDataSource*> sources_;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool readOnly_ = false;
    bool modified_ = false;
    bool closingForDestruction_ = false;
    // While editing: the record's values by field index and which of them changed.
    std::vector<TFieldValue> editBuffer_;
    std::vector<bool> editChanged_;
    int editRecord_ = -1;
    int recordBeforeInsert_ = -1;
};
