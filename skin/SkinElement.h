#pragma once
// One frame object or control skin of the description: its section's parts, fonts, colours
// and other values.
//
// Keys of an element section:
//   Type=<kind>                 what draws it (button, combobox, scrollbar, captionbutton, ...)
//   Picture=<index>             default picture of the parts (0 main, 1.. further pictures)
//   <Part>.<State>=x,y,w,h      source rectangle; State is Normal, Hot, Down, Disabled,
//                               Focused, Active or Inactive; Normal is required
//   <Part>.Margins=l,t,r,b      nine-slice margins (default none: the rectangle stretches)
//   <Part>.Picture=<index>      picture of this part, overriding Picture
//   <Part>.Transparent=0|1      skip pixels in the skin's transparent colour
//   <Name>Font=face,height,bold a font, e.g. Font, TitleFont
//   <Name>Color=#RRGGBB         a colour, e.g. Color, FontColor, HotFontColor
//   any other key               a plain value, read with Int or Text
#include "skin/IniSection.h"
#include "skin/SkinPart.h"
#include "skin/SkinPicture.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SkinElement {
public:
    // Throws Exception naming the section and key for a malformed value, a part without a
    // Normal rectangle, an unknown picture or a rectangle outside its picture.
    static SkinElement Parse(const IniSection& section, const std::vector<SkinPicture>& pictures);

    const std::string& Name() const { return name_; }
    const std::string& Type() const { return type_; }
    const std::vector<SkinPart>& Parts() const { return parts_; }
    const SkinPart* FindPart(std::string_view name) const;

    const SkinFont* FindFont(std::string_view key) const;
    std::optional<SkinColor> FindColor(std::string_view key) const;
    SkinColor Color(std::string_view key, SkinColor fallback) const;
    // A plain value as a number; throws Exception naming the key when it is not one.
    int Int(std::string_view key, int fallback) const;
    std::string Text(std::string_view key, std::string_view fallback = {}) const;

private:
    explicit SkinElement(std::string name) : name_(std::move(name)) {}
    SkinPart& PartNamed(std::string_view name);
    void ReadEntry(const std::string& key, const std::string& value);
    void ReadPartEntry(std::string_view partName, std::string_view attribute, const std::string& value);
    void Validate(const std::vector<SkinPicture>& pictures);

    std::string name_;
    std::string type_;
    int picture_ = -1;
    std::vector<SkinPart> parts_;
    std::map<std::string, SkinFont, IniNameLess> fonts_;
    std::map<std::string, SkinColor, IniNameLess> colors_;
    std::map<std::string, std::string, IniNameLess> values_;
};
