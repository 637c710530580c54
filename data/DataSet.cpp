/*
 * Keeps the current row, the Bof and Eof flags, the field list and one pending edit on top of
 * records that a concrete class supplies through the Internal methods. Navigation posts a pending
 * edit first, picks a target row and passes it to ScrollTo, which informs the data sources before
 * AfterScroll runs. Edited values collect in editBuffer_, which is indexed like fields_, until
 * Post hands them to the concrete class or Cancel drops them. Outside an edit that buffer is
 * empty, so code that changes the order or number of fields must keep the two lists in step or end
 * the edit first.
 */
#include "data/DataSet.h"

#include <algorithm>

#include "data/AnsiLeadBytes.h"
#include "data/AutoIncField.h"
#include "data/CurrencyField.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/FloatField.h"
#include "data/GuidField.h"
#include "data/IntegerField.h"
#include "data/LocateMatch.h"
#include "data/SmallintField.h"
#include "data/StringField.h"
#include "data/WordField.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    // The concrete class closed already (CloseForDestruction); now let go of everything that
    // points here, while this object is still whole.
    std::vector<TDataSource*> sources = sources_;
    // Walks a copy, since each source passes the news on to its links and their reactions may
    // change sources_.
    for (TDataSource* source : sources) source->DataSetDestroyed(this);
    sources_.clear();
    // Runs after sources_ is emptied, so the layout events raised as each field leaves reach
    // nobody.
    DestroyColumnFields();
    // Fields that remain lose their pointer here; otherwise their own destructors would call
    // RemoveField on a data set that is gone.
    for (TField* field : fields_) field->dataSet_ = nullptr;
    fields_.clear();
}

void TDataSet::Fail(const std::string& message) const { throw ComponentError(Name(), message); }

// Handlers stay silent once closingForDestruction_ is set, because they would receive a data set
// whose concrete destructor is already running.
void TDataSet::Fire(const TNotifyEvent& event) {
    if (event && !closingForDestruction_) event(this);
}

// ---- opening and closing ----

void TDataSet::SetActive(bool active) {
    if (active) Open();
    else Close();
}

// The state stays dsInactive until the records are loaded and the row and flags are set, so an
// exception from InternalOpen leaves the set closed and sends no event to the data sources.
void TDataSet::Open() {
    if (Active()) return;
    Fire(BeforeOpen);
    InternalOpen();  // a failure leaves it closed; the concrete class cleans up
    // Asks InternalRecordCount directly, because RecordCount() answers 0 until the state leaves
    // dsInactive a few lines below.
    current_ = InternalRecordCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = current_ < 0;
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::ActiveChange, 0);
    Fire(AfterOpen);
    // IsEmpty is asked only after the AfterOpen handler ran: if that handler closed the set again,
    // the count reads 0 and AfterScroll is skipped.
    if (!IsEmpty()) Fire(AfterScroll);
}

// Sources hear ActiveChange when the state already reads closed but before InternalClose drops the
// records. A pending edit is discarded, not posted.
void TDataSet::Close() {
    if (!Active()) return;
    EndEditing();
    SetState(TDataSetState::dsInactive);
    DataEvent(TDataEvent::ActiveChange, 0);
    InternalClose();
    current_ = -1;
    bof_ = eof_ = true;
    // Fixed fields survive the close, so their column binding is reset here; the next open has to
    // bind them again.
    for (TField* field : fields_) field->fieldNo_ = -1;
    DestroyColumnFields();
    Fire(AfterClose);
}

void TDataSet::CloseForDestruction() {
    // Has to be set before Close, which would otherwise run AfterClose. Data sources are still
    // told, since DataEvent doesn't look at this flag.
    closingForDestruction_ = true;
    Close();
}

void TDataSet::SetState(TDataSetState state) { state_ = state; }

// ---- navigation ----

void TDataSet::CheckActive() const {
    if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

// Gate for operations that need a settled row. When Post throws, for instance over a required
// field without a value, the calling operation is abandoned and the edit stays pending.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

int TDataSet::RecordCount() const { return Active() ? InternalRecordCount() : 0; }

int TDataSet::RecNo() const { return Active() && current_ >= 0 ? current_ + 1 : 0; }

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    // Turns the wanted number into a distance. With 5 records and RecNo 2, a request for 9 is
    // clamped to 5 and becomes MoveBy(3), which lands on the last row without setting Eof. With no
    // records it becomes MoveBy(1), which just sets both flags.
    MoveBy(std::clamp(recNo, 1, std::max(1, RecordCount())) - RecNo());
}

// Callers set or leave bof_ and eof_ themselves; this changes the row, then notifies the sources,
// then runs AfterScroll, so a handler finds controls already told of the move.
void TDataSet::ScrollTo(int record) {
    int distance = record - current_;
    current_ = record;
    DataEvent(TDataEvent::DataSetScroll, distance);
    Fire(AfterScroll);
}

// Returns the distance really moved, which is shorter than asked when an end is reached. With 5
// records and current_ at 3, MoveBy(4) wants 7, is clamped to 4, sets Eof and returns 1. MoveBy(1)
// from the same place also lands on 4 but leaves Eof false, and it takes one more Next to set it;
// that is what lets a loop on Eof visit the last row.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    const int count = RecordCount();
    if (distance == 0) return 0;
    if (count == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    // Widened to 64 bits because current_ plus a very large distance could overflow an int before
    // the clamp.
    const long long wanted = static_cast<long long>(current_) + distance;
    const int target = static_cast<int>(std::clamp<long long>(wanted, 0, count - 1));
    if (target == current_) {  // already at the end it moves towards
        (distance > 0 ? eof_ : bof_) = true;
        return 0;
    }
    Fire(BeforeScroll);
    const int from = current_;
    bof_ = wanted < 0;
    eof_ = wanted >= count;
    ScrollTo(target);
    return target - from;
}

// On the first row already, no scroll events run, but the flags are still set, so Bof is true
// after First whatever it was before.
void TDataSet::First() {
    CheckBrowseMode();
    if (current_ > 0) {
        Fire(BeforeScroll);
        ScrollTo(0);
    }
    bof_ = true;
    eof_ = IsEmpty();
}

void TDataSet::Last() {
    CheckBrowseMode();
    // Is -1 for an empty set, which skips the move and leaves both flags true.
    const int last = RecordCount() - 1;
    if (last >= 0 && current_ != last) {
        Fire(BeforeScroll);
        ScrollTo(last);
    }
    eof_ = true;
    bof_ = IsEmpty();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// The events and flags change around the search: BeforeScroll runs before the field name is even
// looked up, while the row, Bof and Eof change only after a match.
bool TDataSet::Locate(const std::string& fieldName, const std::string& text, TLocateOptions options) {
    CheckBrowseMode();
    Fire(BeforeScroll);
    TField* field = FieldByName(fieldName);
    const int found = InternalLocate(*field, text, options);
    if (found < 0) return false;
    bof_ = eof_ = false;
    ScrollTo(found);
    return true;
}

// Scans from record 0 and stops at the first match. Text fields compare through TextLocateKey; for
// others the text is parsed once and compared as an exact double, so the partial and case options
// play no part there.
int TDataSet::InternalLocate(const TField& field, const std::string& text, TLocateOptions options) const {
    const int count = InternalRecordCount();
    if (IsTextType(field.DataType())) {
        TextLocateKey key(text, options.Contains(TLocateOption::loPartialKey),
                          options.Contains(TLocateOption::loCaseInsensitive), AnsiLeadBytes());
        for (int record = 0; record < count; ++record)
            if (key.Matches(InternalValue(record, field.FieldNo()).text)) return record;
        return -1;
    }
    const double number = field.ParseText(text).number;
    for (int record = 0; record < count; ++record) {
        TFieldValue value = InternalValue(record, field.FieldNo());
        // A null is skipped explicitly, so that the number it happens to carry can't match a
        // search.
        if (!value.isNull && value.number == number) return record;
    }
    return -1;
}

// ---- fields ----

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) throw Exception("List index out of bounds (" + IntToStr(index) + ")");
    return fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const std::string& fieldName) const {
    for (TField* field : fields_)
        if (SameText(field->FieldName(), fieldName)) return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& fieldName) const {
    TField* field = FindField(fieldName);
    if (!field) Fail("Field '" + fieldName + "' not found");
    return field;
}

// The position returned here also indexes editBuffer_ and editChanged_; -1 means the field isn't
// in this set.
int TDataSet::FieldIndexOf(const TField& field) const {
    auto it = std::find(fields_.begin(), fields_.end(), &field);
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

void TDataSet::AddField(TField* field) {
    fields_.push_back(field);
    field->dataSet_ = this;
    DataEvent(TDataEvent::LayoutChange, 0);
}

void TDataSet::RemoveField(TField* field) {
    int index = FieldIndexOf(*field);
    if (index < 0) return;
    fields_.erase(fields_.begin() + index);
    // During an edit the matching buffer entries must go too, or every later field would read and
    // write its neighbour's value.
    if (!editBuffer_.empty()) {
        editBuffer_.erase(editBuffer_.begin() + index);
        editChanged_.erase(editChanged_.begin() + index);
    }
    field->dataSet_ = nullptr;
    field->fieldNo_ = -1;
    DataEvent(TDataEvent::LayoutChange, 0);
}

// Moves a field so that it ends up exactly at the clamped index: with A, B, C, D, moving A to 2
// first leaves B, C, D and then gives B, C, A, D.
void TDataSet::MoveField(TField* field, int index) {
    int from = FieldIndexOf(*field);
    if (from < 0) return;
    index = std::clamp(index, 0, FieldCount() - 1);
    if (index == from) return;
    // The edit buffer is indexed by field position, so reordering during an edit would attach
    // values to the wrong fields. Posting first empties it; if Post throws, the order stays as it
    // was.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + index, field);
    DataEvent(TDataEvent::LayoutChange, 0);
}

bool TDataSet::HasFixedFields() const {
    return std::any_of(fields_.begin(), fields_.end(), [](const TField* f) { return !f->madeFromColumn_; });
}

void TDataSet::DestroyColumnFields() {
    // Collected first, because freeing a field erases it from fields_ and would invalidate a loop
    // over that list.
    std::vector<TField*> made;
    for (TField* field : fields_)
        if (field->madeFromColumn_) made.push_back(field);
    for (TField* field : made) TComponent::Free(field);  // its destructor leaves fields_
}

// Adds the field to fields_ directly instead of through AddField, so no LayoutChange is sent for
// it. The madeFromColumn_ mark is what later makes DestroyColumnFields free it and HasFixedFields
// ignore it.
TField* TDataSet::CreateColumnField(FieldType type) {
    TField* field = nullptr;
    switch (type) {
        case FieldType::String: field = Create<TStringField>(this); break;
        case FieldType::FixedChar: {
            auto* text = Create<TStringField>(this);
            text->SetFixedChar(true);
            field = text;
            break;
        }
        case FieldType::Guid: field = Create<TGuidField>(this); break;
        case FieldType::Float: field = Create<TFloatField>(this); break;
        case FieldType::Currency: field = Create<TCurrencyField>(this); break;
        case FieldType::SmallInt: field = Create<TSmallintField>(this); break;
        case FieldType::Integer: field = Create<TIntegerField>(this); break;
        case FieldType::Word: field = Create<TWordField>(this); break;
        case FieldType::AutoInc: field = Create<TAutoIncField>(this); break;
    }
    if (!field) Fail("Unknown field type");
    field->madeFromColumn_ = true;
    fields_.push_back(field);
    field->dataSet_ = this;
    return field;
}

// A negative number means the field has no column: ValueAt then reads null outside the edit
// buffer, and Post leaves the field out.
void TDataSet::BindField(TField* field, int fieldNo) { field->fieldNo_ = fieldNo; }

// ---- values ----

TFieldValue TDataSet::CurrentValue(const TField& field) const {
    return Active() ? ValueAt(current_, field) : TFieldValue::Null();
}

TFieldValue TDataSet::ValueAt(int record, const TField& field) const {
    // Checked before the range test below, because a record being appended sits at index
    // RecordCount(), one past the stored records, and exists only in the buffer.
    if (!editBuffer_.empty() && record == editRecord_) {
        int index = FieldIndexOf(field);
        if (index >= 0) return editBuffer_[static_cast<size_t>(index)];
    }
    if (!Active() || field.fieldNo_ < 0 || record < 0 || record >= InternalRecordCount()) return TFieldValue::Null();
    return InternalValue(record, field.fieldNo_);
}

std::string TDataSet::DisplayTextAt(int record, int fieldIndex) const {
    const TField* field = Fields(fieldIndex);
    return field->FormatValue(ValueAt(record, *field), true);
}

std::string TDataSet::EditTextAt(int record, int fieldIndex) const {
    const TField* field = Fields(fieldIndex);
    return field->FormatValue(ValueAt(record, *field), false);
}

void TDataSet::CheckEditing(const TField& field) const {
    if (!field.CanModify()) Fail("Field '" + field.DisplayName() + "' cannot be modified");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        Fail("Dataset not in edit or insert mode");
}

// Writes to the buffer only; the stored record stays untouched until Post. The sources receive the
// field's address as info, so a listener can tell which value changed.
void TDataSet::SetCurrentValue(TField& field, TFieldValue value) {
    CheckEditing(field);
    int index = FieldIndexOf(field);
    if (index < 0) return;
    editBuffer_[static_cast<size_t>(index)] = std::move(value);
    editChanged_[static_cast<size_t>(index)] = true;
    modified_ = true;
    DataEvent(TDataEvent::RecordChange, reinterpret_cast<intptr_t>(&field));
}

// ---- editing ----

void TDataSet::BeginEditing(TDataSetState state, int position) {
    editRecord_ = position;
    editBuffer_.assign(fields_.size(), TFieldValue::Null());
    editChanged_.assign(fields_.size(), false);
    if (state == TDataSetState::dsEdit)
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->fieldNo_ >= 0) editBuffer_[i] = InternalValue(position, fields_[i]->fieldNo_);
    modified_ = false;
    SetState(state);
    DataEvent(TDataEvent::StateChange, 0);
}

void TDataSet::EndEditing() {
    editBuffer_.clear();
    editChanged_.clear();
    editRecord_ = -1;
    modified_ = false;
}

void TDataSet::Edit() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    CheckActive();
    if (!CanModify()) Fail("Cannot modify a read-only dataset");
    // There is no record to edit in an empty set, so the call turns into an append.
    if (IsEmpty()) {
        Append();
        return;
    }
    BeginEditing(TDataSetState::dsEdit, current_);
}

void TDataSet::Insert() {
    CheckBrowseMode();
    if (!CanModify()) Fail("Cannot modify a read-only dataset");
    // Remembered so that Cancel can go back to the row that was current. In an empty set it is -1
    // and the new record takes position 0.
    recordBeforeInsert_ = current_;
    const int position = current_ < 0 ? 0 : current_;
    BeginEditing(TDataSetState::dsInsert, position);
    current_ = position;
    DataEvent(TDataEvent::DataSetChange, 0);
}

void TDataSet::Append() {
    CheckBrowseMode();
    if (!CanModify()) Fail("Cannot modify a read-only dataset");
    recordBeforeInsert_ = current_;
    // One past the last stored record: with 5 records the new one is at index 5, and RecordCount
    // stays 5 until it is posted.
    const int position = RecordCount();
    BeginEditing(TDataSetState::dsInsert, position);
    current_ = position;
    eof_ = true;
    DataEvent(TDataEvent::DataSetChange, 0);
}

void TDataSet::Post() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Required fields are checked before anything is stored or reset, so a failure leaves the edit
    // open with its values intact.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->Required() && editBuffer_[i].isNull)
            Fail("Field '" + fields_[i]->DisplayName() + "' must have a value");
    std::vector<std::pair<int, TFieldValue>> values;
    // An insert passes on each bound field, an edit only those that were assigned. An edit with no
    // assigned values skips InternalPost altogether.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->fieldNo_ >= 0 && (editChanged_[i] || state_ == TDataSetState::dsInsert))
            values.emplace_back(fields_[i]->fieldNo_, editBuffer_[i]);
    const bool inserting = state_ == TDataSetState::dsInsert;
    const int record = editRecord_;
    if (inserting) InternalInsert(record, values);
    else if (!values.empty()) InternalPost(record, values);
    // Comes after the store, so an exception from it keeps the edit pending. The record index was
    // copied above because this resets editRecord_ to -1.
    EndEditing();
    current_ = record;
    bof_ = eof_ = false;
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::StateChange, 0);
    DataEvent(inserting ? TDataEvent::DataSetChange : TDataEvent::RecordChange, 0);
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    const bool inserting = state_ == TDataSetState::dsInsert;
    EndEditing();
    if (inserting) {
        const int count = RecordCount();
        // The clamp keeps the remembered row within the records there are; with none left, no row
        // is current.
        current_ = count == 0 ? -1 : std::clamp(recordBeforeInsert_, 0, count - 1);
        eof_ = count == 0;
    }
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::StateChange, 0);
    DataEvent(TDataEvent::DataSetChange, 0);
}

void TDataSet::Delete() {
    CheckActive();
    // The new record was never stored, so deleting it amounts to cancelling the insert.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) Fail("Cannot perform this operation on an empty dataset");
    if (!CanModify()) Fail("Cannot modify a read-only dataset");
    if (state_ == TDataSetState::dsEdit) {
        // Drops the edited values instead of posting them to a record that is about to go.
        EndEditing();
        SetState(TDataSetState::dsBrowse);
        DataEvent(TDataEvent::StateChange, 0);
    }
    InternalDelete(current_);
    const int count = RecordCount();
    // The following record moves up into the same index, so current_ changes only when the last
    // one went: deleting index 4 of 5 leaves 4 records and moves to 3.
    current_ = count == 0 ? -1 : std::min(current_, count - 1);
    bof_ = current_ <= 0;
    eof_ = count == 0;
    DataEvent(TDataEvent::DataSetChange, 0);
}

// ---- links ----

void TDataSet::AddDataSource(TDataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// A source detached by an earlier reaction is skipped, as it may no longer exist; one attached
// meanwhile waits for the next event.
void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
    std::vector<TDataSource*> sources = sources_;  // a reaction may attach or detach sources
    for (TDataSource* source : sources)
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) source->DataEvent(event, info);
}

// ---- definition ----

bool TDataSet::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "BeforeOpen")) BeforeOpen = reader.Handler(value);
    else if (SameText(name, "AfterOpen")) AfterOpen = reader.Handler(value);
    else if (SameText(name, "AfterClose")) AfterClose = reader.Handler(value);
    else if (SameText(name, "BeforeScroll")) BeforeScroll = reader.Handler(value);
    else if (SameText(name, "AfterScroll")) AfterScroll = reader.Handler(value);
    else if (SameText(name, "ReadOnly")) SetReadOnly(reader.Boolean(value));
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}
