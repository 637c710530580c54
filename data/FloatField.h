#pragma once
// A floating-point field; it takes a floating-point or currency column. Values show in the
// general format ("12.5", "3", "0.1").
#include "data/Field.h"

class TFloatField : public TField {
public:
    explicit TFloatField(TComponent* owner) : TFloatField(owner, FieldType::Float) {}
    std::string ClassName() const override { return "TFloatField"; }

    // Fails with "'%s' is not a valid floating point value".
    TFieldValue ParseText(const std::string& text) const override;
    bool AcceptsColumnType(FieldType columnType) const override { return IsFloatType(columnType); }

protected:
    TFloatField(TComponent* owner, FieldType type) : TField(owner, type) {}
    std::string Format(const TFieldValue& value, bool forDisplay) const override;
};
