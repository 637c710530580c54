#pragma once
// A field: one column of a data set as the program reads and writes it in the current row.
//
// Fixed (persistent) fields are stored in the dialog definition nested in their data set and
// exist whether it is open or closed; opening binds each to the result column of its name.
// A data set without fixed fields makes one field per result column when it opens and frees
// them when it closes. Texts are ANSI strings in the process's code page.
#include <string>

#include "components/Component.h"
#include "protocol/FieldType.h"
#include "data/FieldValue.h"

class TDataSet;

class TField : public TComponent {
public:
    ~TField() override;
    std::string ClassName() const override { return "TField"; }

    FieldType DataType() const { return dataType_; }
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The name a query uses for the field; fields do not nest, so it is the field name.
    const std::string& FullName() const { return fieldName_; }
    // The label reads as the field name while none is stored; setting it to the field name
    // stores none.
    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const std::string& label);
    std::string DisplayName() const { return DisplayLabel(); }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
    // Made by the data set for a column of its packet: freed when the data set closes.
    bool MadeFromColumn() const { return madeFromColumn_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }

    // Position in the data set's field list; -1 without a data set.
    int Index() const;
    void SetIndex(int index);
    TDataSet* DataSet() const { return dataSet_; }
    // Joins (or, with nullptr, leaves) a data set as a fixed field.
    void SetDataSet(TDataSet* dataSet);
    // The result column the open data set bound this field to; -1 while closed.
    int FieldNo() const { return fieldNo_; }

    // The value in the current row (or, while the row is being edited, the edited value).
    bool IsNull() const { return Value().isNull; }
    std::string AsString() const { return Format(Value(), false); }
    int AsInteger() const;
    double AsFloat() const;
    // Writing needs the data set in edit or insert mode. An empty text writes null.
    void SetAsString(const std::string& text);
    void SetAsInteger(int value);
    void SetAsFloat(double value);
    void Clear();
    // The text to show, and the text to edit; both "" for null.
    std::string DisplayText() const { return Format(Value(), true); }
    std::string Text() const { return Format(Value(), false); }
    void SetText(const std::string& text) { SetAsString(text); }
    bool CanModify() const;

    // How this field shows a value of its column (random access for grids: no row moves).
    std::string FormatValue(const TFieldValue& value, bool forDisplay) const { return Format(value, forDisplay); }
    // Parses a text for this field; fails with the data layer's conversion message.
    virtual TFieldValue ParseText(const std::string& text) const = 0;
    // True when a result column of this type can serve this field (the type families).
    virtual bool AcceptsColumnType(FieldType columnType) const = 0;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void SetParentComponent(TComponent* parent) override;

protected:
    TField(TComponent* owner, FieldType dataType);
    virtual std::string Format(const TFieldValue& value, bool forDisplay) const = 0;
    virtual int DefaultDisplayWidth() const { return 10; }
    void SetDataType(FieldType type) { dataType_ = type; }
    [[noreturn]] void ConversionError(const std::string& text, const char* typeWords) const;

private:
    friend class TDataSet;
    TFieldValue Value() const;
    void SetValue(TFieldValue value);

    FieldType dataType_;
    std::string fieldName_;
    std::string displayLabel_;
    int size_ = 0;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    int displayWidth_ = 0;
    TDataSet* dataSet_ = nullptr;
    int fieldNo_ = -1;
    bool madeFromColumn_ = false;  // owned by the data set, freed when it closes
};
