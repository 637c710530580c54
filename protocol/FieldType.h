#pragma once
// The field types of the data packet's columns: their codes are the type bytes on the wire, and
// the dialog's fields take the same names.
#include <cstdint>

enum class FieldType : uint8_t {
    String = 1,   // variable-length text, at most Size bytes in the client's code page
    FixedChar,    // fixed-length text
    Guid,         // text form of a GUID
    Float,        // double-precision floating point
    Currency,     // fixed point, four decimals; carried as a double
    SmallInt,     // 16-bit signed integer
    Integer,      // 32-bit signed integer
    Word,         // 16-bit unsigned integer
    AutoInc,      // 32-bit auto-increment integer
};

// The type's name as messages write it ("String", "Integer", ...).
const char* FieldTypeName(FieldType type);
bool IsTextType(FieldType type);
bool IsFloatType(FieldType type);
bool IsIntegerType(FieldType type);
// True for the values FieldType defines (a decoder checks bytes read from outside).
bool IsKnownFieldType(uint8_t raw);
