/*
 * Sets up text fields and switches them between fixed and variable length, also from a stored
 * FixedChar property.
 */
#include "data/StringField.h"

#include "components/Reader.h"
#include "platform/Text.h"

TStringField::TStringField(TComponent* owner, FieldType type) : TField(owner, type) { SetSize(20); }

void TStringField::SetFixedChar(bool fixed) {
    // A GUID field keeps its type whatever FixedChar is set to.
    if (DataType() == FieldType::Guid) return;
    SetDataType(fixed ? FieldType::FixedChar : FieldType::String);
}

bool TStringField::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "FixedChar")) {
        SetFixedChar(reader.Boolean(value));
        return true;
    }
    return TField::ReadProperty(name, value, reader);
}
