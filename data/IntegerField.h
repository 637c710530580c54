#pragma once
// A 32-bit integer field; it takes a 16-bit, 32-bit, unsigned 16-bit or auto-increment column.
#include "data/Field.h"

class TIntegerField : public TField {
public:
    explicit TIntegerField(TComponent* owner) : TIntegerField(owner, FieldType::Integer) {}
    std::string ClassName() const override { return "TIntegerField"; }

    // Fails with "'%s' is not a valid integer value".
    TFieldValue ParseText(const std::string& text) const override;
    bool AcceptsColumnType(FieldType columnType) const override { return IsIntegerType(columnType); }

protected:
    TIntegerField(TComponent* owner, FieldType type) : TField(owner, type) {}
    std::string Format(const TFieldValue& value, bool forDisplay) const override;
};
