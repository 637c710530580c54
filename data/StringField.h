#pragma once
// A text field; it takes a string, fixed-length string or GUID column. FixedChar makes it a
// fixed-length text field.
#include "data/Field.h"

class TStringField : public TField {
public:
    explicit TStringField(TComponent* owner) : TStringField(owner, FieldType::String) {}
    std::string ClassName() const override { return "TStringField"; }

    bool FixedChar() const { return DataType() == FieldType::FixedChar; }
    void SetFixedChar(bool fixed);

    TFieldValue ParseText(const std::string& text) const override { return TFieldValue::Text(text); }
    bool AcceptsColumnType(FieldType columnType) const override { return IsTextType(columnType); }
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

protected:
    TStringField(TComponent* owner, FieldType type);
    std::string Format(const TFieldValue& value, bool forDisplay) const override {
        return value.isNull ? std::string() : value.text;
    }
    int DefaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }
};
