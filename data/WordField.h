#pragma once
// A 16-bit unsigned integer field; it reads and binds like an integer field.
#include "data/IntegerField.h"

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* owner) : TIntegerField(owner, FieldType::Word) {}
    std::string ClassName() const override { return "TWordField"; }
};
