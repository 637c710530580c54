#pragma once
// A 32-bit auto-increment integer field, numbered by the server; it reads and binds like an integer field.
#include "data/IntegerField.h"

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, FieldType::AutoInc) {}
    std::string ClassName() const override { return "TAutoIncField"; }
};
