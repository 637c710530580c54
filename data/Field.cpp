/*
 * Gives typed access to one column of the current record, while the values themselves stay in the
 * data set. Reads and writes go through Value and SetValue to the owning data set, which supplies
 * the edit buffer and checks that editing is allowed. The As methods convert between the field's
 * type and the caller's, and membership changes only through the data set's AddField and
 * RemoveField, which also set dataSet_.
 */
#include "data/Field.h"

#include <cmath>

#include "components/DefinitionValue.h"
#include "data/DataSet.h"
#include "data/LocateMatch.h"
#include "data/NumberText.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TField::TField(TComponent* owner, FieldType dataType) : TComponent(owner), dataType_(dataType) {}

TField::~TField() {
    // A data set destroyed earlier has already cleared this pointer.
    if (dataSet_) dataSet_->RemoveField(this);
}

void TField::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    if (dataSet_) dataSet_->FieldLayoutChanged();
}

void TField::SetDisplayLabel(const std::string& label) {
    // A label equal to the field name is stored as empty, so setting it when no label was stored
    // counts as no change and sends no layout event.
    std::string stored = label == fieldName_ ? std::string() : label;
    if (stored == displayLabel_) return;
    displayLabel_ = std::move(stored);
    if (dataSet_) dataSet_->FieldLayoutChanged();
}

int TField::Index() const { return dataSet_ ? dataSet_->FieldIndexOf(*this) : -1; }

void TField::SetIndex(int index) {
    if (dataSet_) dataSet_->MoveField(this, index);
}

void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    // Tested before leaving the old data set, so a refused move leaves the field where it was.
    // Only the new data set has to be closed.
    if (dataSet && dataSet->Active()) throw ComponentError(dataSet->Name(), "Cannot perform this operation on an open dataset");
    if (dataSet_) dataSet_->RemoveField(this);
    if (dataSet) dataSet->AddField(this);
}

void TField::SetParentComponent(TComponent* parent) {
    if (auto* dataSet = ComponentAs<TDataSet>(parent)) SetDataSet(dataSet);
}

bool TField::CanModify() const { return !readOnly_ && dataSet_ && dataSet_->CanModify(); }

// Reads null, without an error, when the data set is closed or has no current record.
TFieldValue TField::Value() const {
    if (!dataSet_) throw ComponentError(Name(), "Field '" + DisplayName() + "' has no dataset");
    return dataSet_->CurrentValue(*this);
}

void TField::SetValue(TFieldValue value) {
    if (!dataSet_) throw ComponentError(Name(), "Field '" + DisplayName() + "' has no dataset");
    dataSet_->SetCurrentValue(*this, std::move(value));
}

// Null reads as 0. Text has to parse as an integer, or the conversion error is thrown.
int TField::AsInteger() const {
    TFieldValue value = Value();
    if (value.isNull) return 0;
    if (IsTextType(dataType_)) {
        std::optional<int32_t> number = ParseIntegerText(value.text);
        if (!number) ConversionError(value.text, "integer");
        return *number;
    }
    double n = value.number;
    // The cast truncates towards zero, so half is added away from zero first: 2.5 becomes 3 and
    // -2.5 becomes -3.
    return static_cast<int>(n < 0 ? n - 0.5 : n + 0.5);
}

double TField::AsFloat() const {
    TFieldValue value = Value();
    if (value.isNull) return 0;
    if (IsTextType(dataType_)) {
        std::optional<double> number = ParseLocateNumber(value.text);
        if (!number) ConversionError(value.text, "floating point");
        return *number;
    }
    return value.number;
}

// Empty text is stored as null, for text fields too, so a required field set to it is refused at
// Post.
void TField::SetAsString(const std::string& text) { SetValue(text.empty() ? TFieldValue::Null() : ParseText(text)); }

void TField::SetAsInteger(int value) {
    SetValue(IsTextType(dataType_) ? TFieldValue::Text(IntToStr(value)) : TFieldValue::Number(value));
}

void TField::SetAsFloat(double value) {
    // Integer columns get a rounded value, halves away from zero as in AsInteger, so no fraction
    // enters the edit buffer; text columns get the number written out.
    if (IsTextType(dataType_)) SetValue(TFieldValue::Text(FormatFloatText(value)));
    else if (IsIntegerType(dataType_)) SetValue(TFieldValue::Number(std::round(value)));
    else SetValue(TFieldValue::Number(value));
}

void TField::Clear() { SetValue(TFieldValue::Null()); }

void TField::ConversionError(const std::string& text, const char* typeWords) const {
    throw Exception("'" + text + "' is not a valid " + typeWords + " value");
}

// Goes through the setters, so a changed name or label is announced just as at run time. Names not
// listed here are left to TComponent, whose result is returned.
bool TField::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "FieldName")) SetFieldName(reader.Text(value));
    else if (SameText(name, "DisplayLabel")) SetDisplayLabel(reader.Text(value));
    else if (SameText(name, "Size")) SetSize(reader.Integer(value));
    else if (SameText(name, "Required")) SetRequired(reader.Boolean(value));
    else if (SameText(name, "ReadOnly")) SetReadOnly(reader.Boolean(value));
    else if (SameText(name, "Visible")) SetVisible(reader.Boolean(value));
    else if (SameText(name, "DisplayWidth")) SetDisplayWidth(reader.Integer(value));
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}
