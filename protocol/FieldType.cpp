#include "protocol/FieldType.h"

const char* FieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::String: return "String";
        case FieldType::FixedChar: return "FixedChar";
        case FieldType::Guid: return "Guid";
        case FieldType::Float: return "Float";
        case FieldType::Currency: return "Currency";
        case FieldType::SmallInt: return "SmallInt";
        case FieldType::Integer: return "Integer";
        case FieldType::Word: return "Word";
        case FieldType::AutoInc: return "AutoInc";
    }
    return "Unknown";
}

bool IsTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Guid;
}

bool IsFloatType(FieldType type) { return type == FieldType::Float || type == FieldType::Currency; }

bool IsIntegerType(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::AutoInc;
}

bool IsKnownFieldType(uint8_t raw) {
    return raw >= static_cast<uint8_t>(FieldType::String) && raw <= static_cast<uint8_t>(FieldType::AutoInc);
}
