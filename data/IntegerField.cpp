/*
 * Converts 32-bit integer fields to and from text.
 */
#include "data/IntegerField.h"

#include "data/NumberText.h"
#include "platform/Text.h"

TFieldValue TIntegerField::ParseText(const std::string& text) const {
    std::optional<int32_t> number = ParseIntegerText(text);
    if (!number) ConversionError(text, "integer");
    // A double holds each 32-bit integer exactly, so Format's cast back loses nothing.
    return TFieldValue::Number(*number);
}

std::string TIntegerField::Format(const TFieldValue& value, bool forDisplay) const {
    return value.isNull ? std::string() : IntToStr(static_cast<long long>(value.number));
}
