#pragma once
// Writes one element section of the skin description in the keys Skin reads back.
#include "skin/IniSection.h"
#include "skin/SkinTypes.h"

#include <string>

class ElementWriter {
public:
    explicit ElementWriter(IniSection& section) : section_(section) {}

    ElementWriter& Type(const std::string& type);
    ElementWriter& Picture(int index);
    ElementWriter& State(const std::string& part, SkinState state, const SkinRect& r);
    ElementWriter& Margins(const std::string& part, const SkinMargins& m);
    ElementWriter& Transparent(const std::string& part);
    ElementWriter& Font(const std::string& key, const SkinFont& font);
    ElementWriter& Color(const std::string& key, SkinColor c);
    ElementWriter& Value(const std::string& key, int value);
    ElementWriter& Value(const std::string& key, const std::string& value);

private:
    IniSection& section_;
};
