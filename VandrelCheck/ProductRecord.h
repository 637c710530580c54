#pragma once
// The product record as the dialog binds it: the fields of its product list, in order, read
// from the dialog definition that Vandrel.dll is built from (linked into this program as the
// same resource), so the check and the dialog cannot disagree.
#include <string>
#include <vector>

#include "protocol/FieldType.h"

struct RecordField {
    std::string name;
    FieldType type = FieldType::String;  // String, Float or Integer
    int size = 0;                        // a string's declared size; 0 for numbers
    bool required = false;
};

class ProductRecord {
public:
    // From this program's copy of the dialog definition; throws Exception when it has none.
    static ProductRecord FromDialogDefinition();
    // From a definition's text (tests).
    static ProductRecord FromDefinitionText(const std::string& utf8);

    const std::vector<RecordField>& Fields() const { return fields_; }
    // Position of the field of that name (any letter case), or -1.
    int Find(const std::string& name) const;

private:
    std::vector<RecordField> fields_;
};

// "String", "Float", "Integer": the family a column must be of for a field of this type.
const char* FieldFamilyName(FieldType type);
// True when a column of type `column` binds to a field of type `field`.
bool ColumnFitsField(FieldType column, FieldType field);
