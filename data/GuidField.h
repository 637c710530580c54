#pragma once
// A GUID held as its 38-character text form; a text field for every purpose here.
#include "data/StringField.h"

class TGuidField : public TStringField {
public:
    explicit TGuidField(TComponent* owner) : TStringField(owner, FieldType::Guid) { SetSize(38); }
    std::string ClassName() const override { return "TGuidField"; }
};
