/*
 * Ties an edit box to one field through a data link, with focus deciding which way data flows. Row
 * changes arrive in DataChange, which refreshes the text only while the edit is not the active
 * control. Text changes arrive in Change, which moves the data set only while it is. Because both
 * ask the same question, a refresh cannot start a search and a search cannot overwrite the typing.
 */
#include "DBSearch/CustomSearchEdit.h"

#include "components/DefinitionValue.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/FieldDataLink.h"
#include "framework/Screen.h"
#include "platform/Text.h"

TCustomSearchEdit::TCustomSearchEdit(TComponent* owner)
    : TCustomEdit(owner), dataLink_(std::make_unique<TFieldDataLink>()) {
    dataLink_->Control = this;
    // The callback holds a bare this, so the link must not outlive the edit that owns it.
    dataLink_->OnDataChange = [this] { DataChange(); };
    SearchOptions = TLocateOptions{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
}

TCustomSearchEdit::~TCustomSearchEdit() {
    dataLink_.reset();  // detaches from the data source before the window goes
}

TDataSource* TCustomSearchEdit::DataSource() const { return dataLink_->DataSource(); }

void TCustomSearchEdit::SetDataSource(TDataSource* source) {
    dataLink_->SetDataSource(source);
    if (source) source->FreeNotification(this);
}

const std::string& TCustomSearchEdit::DataField() const { return dataLink_->FieldName(); }

void TCustomSearchEdit::SetDataField(const std::string& name) { dataLink_->SetFieldName(name); }

void TCustomSearchEdit::Notification(TComponent* component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    // The data source lets go of its links itself as it goes; nothing more to do here.
}

bool TCustomSearchEdit::IsActiveControl() const { return Screen && Screen->ActiveControl() == this; }

void TCustomSearchEdit::DataChange() {
    TField* field = dataLink_->Field();
    // Tested before the focus, so losing the field clears the text even while the user is in the
    // edit.
    if (!field) {
        SetText(std::string());
        return;
    }
    if (IsActiveControl()) return;  // the user's typing stays while the search moves the rows
    SetText(dataLink_->CanModify() ? field->Text() : field->DisplayText());
    SelectAll();
}

void TCustomSearchEdit::Change() {
    if (IsActiveControl()) {
        TDataSet* dataSet = dataLink_->DataSet();
        // The result of Locate is ignored, so a text without a match raises no complaint here.
        if (dataSet && !DataField().empty()) dataSet->Locate(DataField(), Text(), SearchOptions);
    }
    TCustomEdit::Change();
}

bool TCustomSearchEdit::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "DataSource")) {
        // The data source may be read later than this edit, so the link is made once the reference
        // resolves. A component of another type casts to null and leaves the edit without a
        // source.
        reader.DeferReference(value, [this](TComponent* c) { SetDataSource(dynamic_cast<TDataSource*>(c)); });
    } else if (SameText(name, "DataField")) {
        SetDataField(reader.Text(value));
    } else if (SameText(name, "SearchOptions")) {
        // Starting from the empty set makes the definition replace the constructor's defaults:
        // listing only loPartialKey turns case-insensitive matching off. Names other than these
        // two are skipped.
        SearchOptions = TLocateOptions{};
        for (const std::string& option : reader.SetMembers(value)) {
            if (SameText(option, "loCaseInsensitive")) SearchOptions.Include(TLocateOption::loCaseInsensitive);
            if (SameText(option, "loPartialKey")) SearchOptions.Include(TLocateOption::loPartialKey);
        }
    } else {
        return TCustomEdit::ReadProperty(name, value, reader);
    }
    return true;
}
