#pragma once
// A control's font settings and the GDI font made from them (made once, remade on change).
#include <windows.h>
#include <functional>
#include <string>

#include "platform/Win32Handle.h"

class TReader;
struct DefinitionValue;

class TFont {
public:
    std::string Name() const { return name_; }
    int Height() const { return height_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    COLORREF Color() const { return color_; }
    int Charset() const { return charset_; }

    void SetName(const std::string& name) { name_ = name; Changed(); }
    void SetHeight(int height) { height_ = height; Changed(); }
    void SetBold(bool bold) { bold_ = bold; Changed(); }
    void SetColor(COLORREF color) { color_ = color; Changed(); }
    void Assign(const TFont& other);

    HFONT Handle() const;
    // Reads "Font.Xxx" settings; `sub` is the part after "Font.".
    bool ReadProperty(const std::string& sub, const DefinitionValue& value, TReader& reader);

    std::function<void()> OnChange;

private:
    void Changed();

    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    bool bold_ = false;
    bool italic_ = false;
    COLORREF color_ = 0x80000008;  // clWindowText
    int charset_ = DEFAULT_CHARSET;
    mutable UniqueFont handle_;
};

// System colours as stored settings write them (clBtnFace = 0x8000000F and so on) resolve to RGB.
COLORREF ResolveColor(COLORREF color);
// Reads a colour value: clXxx identifiers or a number.
COLORREF ReadColor(const DefinitionValue& value);
