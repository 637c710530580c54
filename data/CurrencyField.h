#pragma once
// A fixed-point money field (four decimals, carried as a double); shown like a float field.
#include "data/FloatField.h"

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* owner) : TFloatField(owner, FieldType::Currency) {}
    std::string ClassName() const override { return "TCurrencyField"; }
};
