#pragma once
// One value of a field as the data layer hands it around: null, or text (ANSI, the process's
// code page) for the text family, or a number for the float and integer families.
#include <string>

struct TFieldValue {
    bool isNull = true;
    std::string text;
    double number = 0;

    static TFieldValue Null() { return {}; }
    static TFieldValue Text(std::string value) { return {false, std::move(value), 0}; }
    static TFieldValue Number(double value) { return {false, {}, value}; }
};
