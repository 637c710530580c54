#pragma once
// The link of a control bound to one field (the search edit). It finds its field by name in
// the data source's data set whenever the data set opens or the field name changes, loses it
// when the data set closes, and calls OnDataChange when the control should show the value anew:
//
//   - the bound field changed (found, replaced, or lost because the data set closed or the
//     field went away);
//   - the current row moved (also when no field is bound: the control then shows nothing);
//   - the rows changed as a whole (inserted, deleted, an edit cancelled) or were posted;
//   - the bound field's value changed.
//
// Opening the data set while no field name is set calls nothing. OnEditingChange follows the
// data set's edit mode as Editing() reports it.
//
// Use: the control creates the link (owns it), sets Control = itself, OnDataChange = its
// reaction, then SetDataSource / SetFieldName from its DataSource and DataField properties. In
// the reaction: Field() == nullptr -> show nothing; else CanModify() ? Field()->Text() :
// Field()->DisplayText().
#include <functional>
#include <string>

#include "data/DataLink.h"

class TComponent;
class TField;

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    const std::string& FieldName() const { return fieldName_; }
    // Records the name; when it differs from before and the data set is open, looks the field up
    // at once. A name the open data set lacks fails with "<control name>: Field '%s' not found",
    // leaving the new name recorded and no field bound (OnDataChange is not called for that).
    void SetFieldName(const std::string& name);
    TField* Field() const { return field_; }
    // True when the link is not read-only and the bound field can be modified.
    bool CanModify() const;

    TComponent* Control = nullptr;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;

private:
    // Looks the field up (when the data set is open and a name is set); `strict` fails for a
    // missing field instead of binding none.
    void UpdateField(bool strict);
    void SetField(TField* field);
    void DataChange();

    std::string fieldName_;
    TField* field_ = nullptr;
};
