/*
 * Keeps a pointer to one field current by looking it up by name. A new name is looked up strictly,
 * opening or closing the data set leniently, and both hand a result to SetField, which notifies
 * only when the pointer changes. Row and value events skip the lookup and go to DataChange.
 */
#include "data/FieldDataLink.h"

#include "components/Component.h"
#include "data/Field.h"
#include "platform/Exception.h"

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    // Stored before the lookup, because UpdateField searches for fieldName_.
    fieldName_ = name;
    UpdateField(true);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

void TFieldDataLink::UpdateField(bool strict) {
    TDataSet* dataSet = DataSet();
    if (!Active() || !dataSet || fieldName_.empty()) {
        SetField(nullptr);
        return;
    }
    TField* found = dataSet->FindField(fieldName_);
    if (!found && strict) {
        field_ = nullptr;
        throw ComponentError(Control ? Control->Name() : std::string(), "Field '" + fieldName_ + "' not found");
    }
    SetField(found);
}

void TFieldDataLink::SetField(TField* field) {
    if (field == field_) return;
    field_ = field;
    DataChange();
}

void TFieldDataLink::DataChange() {
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() { UpdateField(false); }

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means the change is not tied to one field, so it notifies even with nothing
    // bound.
    if (!field || field == field_) DataChange();
}

void TFieldDataLink::LayoutChanged() {
    // The bound field may have gone (freed) or another one may carry the name now.
    TDataSet* dataSet = DataSet();
    TField* found = Active() && dataSet && !fieldName_.empty() ? dataSet->FindField(fieldName_) : nullptr;
    if (found != field_) SetField(found);
}
