#include "VandrelCheck/ProductRecord.h"

#include <algorithm>
#include <cctype>

#include "components/DefinitionParser.h"
#include "platform/Exception.h"
#include "platform/Module.h"

namespace {

const DefinitionObject* FindObject(const DefinitionObject& object, const std::string& name) {
    if (object.name == name) return &object;
    for (const DefinitionObject& child : object.children)
        if (const DefinitionObject* found = FindObject(child, name)) return found;
    return nullptr;
}

const DefinitionValue* Property(const DefinitionObject& object, const char* name) {
    for (const DefinitionProperty& p : object.properties)
        if (p.name == name) return &p.value;
    return nullptr;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// A string field whose definition gives no Size has the string-field default.
constexpr int kDefaultStringSize = 20;

}  // namespace

ProductRecord ProductRecord::FromDialogDefinition() {
    std::vector<unsigned char> bytes = ModuleResource("TFORMSEARCH");
    return FromDefinitionText(std::string(bytes.begin(), bytes.end()));
}

ProductRecord ProductRecord::FromDefinitionText(const std::string& utf8) {
    DefinitionObject root = ParseDefinition(utf8);
    const DefinitionObject* list = FindObject(root, "ClientDataSet1");
    if (!list) throw Exception("The dialog definition has no product list");
    ProductRecord record;
    for (const DefinitionObject& child : list->children) {
        RecordField field;
        if (child.className == "TStringField") field.type = FieldType::String;
        else if (child.className == "TFloatField") field.type = FieldType::Float;
        else if (child.className == "TIntegerField") field.type = FieldType::Integer;
        else continue;
        const DefinitionValue* name = Property(child, "FieldName");
        if (!name) throw Exception("The dialog definition's field " + child.name + " has no FieldName");
        field.name = name->text;
        if (field.type == FieldType::String) {
            const DefinitionValue* size = Property(child, "Size");
            field.size = size ? static_cast<int>(size->integer) : kDefaultStringSize;
        }
        const DefinitionValue* required = Property(child, "Required");
        field.required = required && required->IsIdentifier("True");
        record.fields_.push_back(field);
    }
    return record;
}

int ProductRecord::Find(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (SameName(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

const char* FieldFamilyName(FieldType type) {
    if (IsFloatType(type)) return "Float";
    if (IsIntegerType(type)) return "Integer";
    return "String";
}

bool ColumnFitsField(FieldType column, FieldType field) {
    if (IsTextType(field)) return IsTextType(column);
    if (IsFloatType(field)) return IsFloatType(column);
    return IsIntegerType(column);
}
