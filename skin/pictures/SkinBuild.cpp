#include "SkinBuild.h"

#include "Theme.h"

#include "skin/SkinValues.h"

SkinBuild::SkinBuild() {
    IniSection& version = description_.Section("VERSION");
    version.Set("Version", "1");
    for (const char* key : {"SkinName", "SkinAuthor", "AuthorEMail", "AuthorURL", "SkinComments"}) version.Set(key, "");

    atlases_ = {Atlas("main.bmp", 128),      Atlas("active.BMP", 128), Atlas("pw.bmp", 64),
                Atlas("menuitems.bmp", 128), Atlas("hw.bmp", 64),      Atlas("controls.bmp", 256),
                Atlas("grids.bmp", 128)};
    IniSection& pictures = description_.Section("PICTURES");
    pictures.Set("MainPicture", atlases_[kMainPicture].FileName());
    pictures.Set("InactivePicture", "");
    pictures.Set("MaskPicture", "");
    pictures.Set("TransparentColor", SkinValues::Format(Theme::kKey));
    pictures.Set("Count", std::to_string(atlases_.size() - 1));
    for (size_t i = 1; i < atlases_.size(); ++i) pictures.Set("Picture" + std::to_string(i), atlases_[i].FileName());

    // The fixed sections come first, in the order a reader of the file expects them.
    for (const char* name : {"FORMINFO", "POPUPWINDOW", "HINTWINDOW"}) description_.Section(name);
    description_.Section("SKINOBJECTS").Set("Count", "0");
    description_.Section("SKINCONTROLS").Set("Count", "0");
}

ElementWriter SkinBuild::AddListed(const std::string& listSection, const std::string& itemKey, const std::string& name,
                                   int& count) {
    IniSection& list = description_.Section(listSection);
    list.Set(itemKey + std::to_string(++count), name);
    list.Set("Count", std::to_string(count));
    return ElementWriter(description_.Section(name));
}

ElementWriter SkinBuild::AddObject(const std::string& name) {
    return AddListed("SKINOBJECTS", "Object", name, objectCount_);
}

ElementWriter SkinBuild::AddControl(const std::string& name) {
    return AddListed("SKINCONTROLS", "Control", name, controlCount_);
}

ElementWriter SkinBuild::Window(const std::string& name) { return ElementWriter(description_.Section(name)); }

SkinContent SkinBuild::Finish() {
    SkinContent content;
    content.description = description_.ToText();
    content.pictures.main = atlases_[kMainPicture].Render(palette_);
    for (size_t i = 1; i < atlases_.size(); ++i) content.pictures.pictures.push_back(atlases_[i].Render(palette_));
    return content;
}
