#pragma once
// A 16-bit signed integer field; it reads and binds like an integer field.
#include "data/IntegerField.h"

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* owner) : TIntegerField(owner, FieldType::SmallInt) {}
    std::string ClassName() const override { return "TSmallintField"; }
};
