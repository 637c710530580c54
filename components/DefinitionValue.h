#pragma once
// A value read from a dialog definition: the right-hand side of "Name = value".
// Texts stay UTF-8 here; the reader converts them to the process's code page when it hands
// them to a component, so this part has no Win32 in it.
#include <cstdint>
#include <string>
#include <vector>

struct DefinitionProperty;

struct DefinitionValue {
    enum class Kind { Integer, Float, String, Identifier, Set, List, Collection };
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    double number = 0;
    std::string text;                     // String (UTF-8) or Identifier
    std::vector<DefinitionValue> items;   // Set (identifiers) or List (values)
    std::vector<std::vector<DefinitionProperty>> collection;  // Collection: one property list per item

    bool IsIdentifier(const char* name) const;
};

struct DefinitionProperty {
    std::string name;   // may be dotted: "Font.Name"
    DefinitionValue value;
    int line = 0;
};

struct DefinitionObject {
    std::string name;
    std::string className;
    std::vector<DefinitionProperty> properties;
    std::vector<DefinitionObject> children;
    int line = 0;
};
