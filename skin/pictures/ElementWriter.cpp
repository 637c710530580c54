#include "ElementWriter.h"

#include "skin/SkinValues.h"

ElementWriter& ElementWriter::Type(const std::string& type) { return Value("Type", type); }

ElementWriter& ElementWriter::Picture(int index) { return Value("Picture", index); }

ElementWriter& ElementWriter::State(const std::string& part, SkinState state, const SkinRect& r) {
    return Value(part + "." + SkinStateName(state), SkinValues::Format(r));
}

ElementWriter& ElementWriter::Margins(const std::string& part, const SkinMargins& m) {
    return Value(part + ".Margins", SkinValues::Format(m));
}

ElementWriter& ElementWriter::Transparent(const std::string& part) { return Value(part + ".Transparent", 1); }

ElementWriter& ElementWriter::Font(const std::string& key, const SkinFont& font) {
    return Value(key, SkinValues::Format(font));
}

ElementWriter& ElementWriter::Color(const std::string& key, SkinColor c) { return Value(key, SkinValues::Format(c)); }

ElementWriter& ElementWriter::Value(const std::string& key, int value) { return Value(key, std::to_string(value)); }

ElementWriter& ElementWriter::Value(const std::string& key, const std::string& value) {
    section_.Set(key, value);
    return *this;
}
