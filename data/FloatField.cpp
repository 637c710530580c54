/*
 * Converts floating-point fields to and from text, sharing Locate's number parser so both accept
 * the same input.
 */
#include "data/FloatField.h"

#include "data/LocateMatch.h"
#include "data/NumberText.h"

TFieldValue TFloatField::ParseText(const std::string& text) const {
    std::optional<double> number = ParseLocateNumber(text);
    // ConversionError never returns, so number is set below.
    if (!number) ConversionError(text, "floating point");
    return TFieldValue::Number(*number);
}

std::string TFloatField::Format(const TFieldValue& value, bool forDisplay) const {
    return value.isNull ? std::string() : FormatFloatText(value.number);
}
