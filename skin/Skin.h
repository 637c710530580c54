#pragma once
// A loaded skin: the description read into elements, and its pictures.
//
// Sections of the description:
//   [VERSION]       Version=1 (another version is refused), SkinName, SkinAuthor, AuthorEMail,
//                   AuthorURL, SkinComments
//   [PICTURES]      MainPicture, InactivePicture, MaskPicture (file names the pictures were
//                   drawn as; only the main one is used), TransparentColor, Count, Picture1..
//   [FORMINFO]      the window frame               [POPUPWINDOW] menu and drop-down windows
//   [HINTWINDOW]    hint windows
//   [SKINOBJECTS]   Count, Object1..: the frame objects, one section each
//   [SKINCONTROLS]  Count, Control1..: the control skins, one section each
// Every frame object, control skin and the three window sections are SkinElements.
#include "skin/IniDocument.h"
#include "skin/SkinContent.h"
#include "skin/SkinElement.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class Skin {
public:
    static constexpr int kDescriptionVersion = 1;

    // Throws Exception naming the section and key of the first fault.
    static Skin Load(SkinContent content);
    static Skin LoadStored(const std::vector<uint8_t>& data);
    static Skin LoadCompressed(const std::vector<uint8_t>& data);

    const IniDocument& Description() const { return description_; }
    // Index 0 is the main picture, 1.. the further pictures.
    const std::vector<SkinPicture>& Pictures() const { return pictures_; }
    SkinColor TransparentColor() const { return transparentColor_; }
    const std::vector<std::string>& ObjectNames() const { return objectNames_; }
    const std::vector<std::string>& ControlNames() const { return controlNames_; }

    // Frame object, control skin, or FORMINFO / POPUPWINDOW / HINTWINDOW; nullptr when absent.
    const SkinElement* Find(std::string_view name) const;
    // Throws Exception when absent.
    const SkinElement& Element(std::string_view name) const;

private:
    Skin() = default;
    void ReadVersion() const;
    void ReadPictures(PictureStream& stream);
    std::vector<std::string> ReadList(std::string_view section, std::string_view itemKey);
    void AddElement(const std::string& name);

    IniDocument description_;
    std::vector<SkinPicture> pictures_;
    SkinColor transparentColor_{255, 0, 255};
    std::vector<std::string> objectNames_;
    std::vector<std::string> controlNames_;
    std::map<std::string, SkinElement, IniNameLess> elements_;
};
