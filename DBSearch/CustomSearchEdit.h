#pragma once
// The incremental search edit. Bound to one field of a data set through a data source: while
// it does not have the focus it shows that field of the current row; while the user types,
// every change of its text moves the data set to the first row whose field begins with the
// text (letter case ignored). It never writes to the field.
#include <memory>
#include <string>

#include "data/DataSet.h"
#include "framework/CustomEdit.h"

class TDataSource;
class TFieldDataLink;

class TCustomSearchEdit : public TCustomEdit {
public:
    explicit TCustomSearchEdit(TComponent* owner);
    ~TCustomSearchEdit() override;
    std::string ClassName() const override { return "TCustomSearchEdit"; }

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    // Writing a name the open data set lacks fails; the name stays recorded, no field is bound.
    const std::string& DataField() const;
    void SetDataField(const std::string& name);
    TLocateOptions SearchOptions;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The text-change reaction, then OnChange.
    void Change() override;

private:
    // The field's value of the current row, unless the user is typing here.
    void DataChange();
    bool IsActiveControl() const;

    std::unique_ptr<TFieldDataLink> dataLink_;
};
