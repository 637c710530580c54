/*
 * Builds a Skin from decoded content in a fixed order: version, pictures, then elements. Elements
 * are parsed against pictures_, so the pictures must be in place before the first AddElement. Each
 * step takes its section from description_, and a missing section, key or picture ends the load
 * with an exception, so no half-read skin is returned.
 */
#include "skin/Skin.h"

#include "skin/CompressedSkinCodec.h"
#include "skin/SkinValues.h"
#include "skin/StoredSkinCodec.h"

#include "platform/Exception.h"

namespace {

// The reference points into doc and holds only while its sections are not changed.
const IniSection& RequiredSection(const IniDocument& doc, std::string_view name) {
    const IniSection* section = doc.Find(name);
    if (!section) throw Exception("Skin description: no [" + std::string(name) + "] section");
    return *section;
}

int RequiredInt(const IniSection& section, std::string_view key) {
    const std::string* value = section.Find(key);
    if (!value) throw Exception("Skin section [" + section.Name() + "]: no " + std::string(key));
    try {
        return SkinValues::ParseInt(*value);
    } catch (const Exception& e) {
        // ParseInt sees only the value text, so the section and key are added here.
        throw Exception("Skin section [" + section.Name() + "], key " + std::string(key) + ": " + e.Message());
    }
}

}  // namespace

Skin Skin::Load(SkinContent content) {
    Skin skin;
    skin.description_ = IniDocument::Parse(content.description);
    skin.ReadVersion();
    // Load owns its content by value, which lets this step move the pictures out instead of
    // copying them.
    skin.ReadPictures(content.pictures);
    // These three sections are mandatory. As they go in first, a list that names one of them again
    // is refused as a duplicate.
    for (const char* window : {"FORMINFO", "POPUPWINDOW", "HINTWINDOW"}) skin.AddElement(window);
    skin.objectNames_ = skin.ReadList("SKINOBJECTS", "Object");
    skin.controlNames_ = skin.ReadList("SKINCONTROLS", "Control");
    for (const auto& name : skin.objectNames_) skin.AddElement(name);
    for (const auto& name : skin.controlNames_) skin.AddElement(name);
    return skin;
}

Skin Skin::LoadStored(const std::vector<uint8_t>& data) { return Load(StoredSkinCodec::Decode(data)); }

Skin Skin::LoadCompressed(const std::vector<uint8_t>& data) { return Load(CompressedSkinCodec::Decode(data)); }

void Skin::ReadVersion() const {
    const int version = RequiredInt(RequiredSection(description_, "VERSION"), "Version");
    if (version != kDescriptionVersion) {
        throw Exception("Skin description version " + std::to_string(version) + " is not supported; only version " +
                        std::to_string(kDescriptionVersion) + " loads");
    }
}

void Skin::ReadPictures(PictureStream& stream) {
    const IniSection& section = RequiredSection(description_, "PICTURES");
    if (!stream.main) throw Exception("Skin picture stream: no main picture");
    const int count = RequiredInt(section, "Count");
    // Compared as int, so a negative Count cannot match the size.
    if (count != static_cast<int>(stream.pictures.size())) {
        throw Exception("Skin section [PICTURES] lists " + std::to_string(count) + " pictures; the picture stream holds " +
                        std::to_string(stream.pictures.size()));
    }
    // The key is optional; without it the default of 255, 0, 255 stays.
    if (const std::string* key = section.Find("TransparentColor")) {
        try {
            transparentColor_ = SkinValues::ParseColor(*key);
        } catch (const Exception& e) {
            throw Exception("Skin section [PICTURES], key TransparentColor: " + e.Message());
        }
    }
    // The push order sets the indices that elements use: the main picture is 0, and two further
    // pictures become 1 and 2.
    pictures_.push_back(std::move(*stream.main));
    for (SkinPicture& picture : stream.pictures) pictures_.push_back(std::move(picture));
}

std::vector<std::string> Skin::ReadList(std::string_view sectionName, std::string_view itemKey) {
    const IniSection& section = RequiredSection(description_, sectionName);
    const int count = RequiredInt(section, "Count");
    // A bound on the loop, not an exact match, because the entries include Count itself. With
    // Count and Object1 to Object3 there are 4 entries: a count of 5 fails here, while 4 passes
    // and fails below at the absent Object4.
    if (count < 0 || static_cast<size_t>(count) > section.Entries().size()) {
        throw Exception("Skin section [" + section.Name() + "]: a count of " + std::to_string(count) +
                        " does not match its entries");
    }
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        const std::string key = std::string(itemKey) + std::to_string(i);
        const std::string* name = section.Find(key);
        if (!name || name->empty()) throw Exception("Skin section [" + section.Name() + "]: no " + key);
        names.push_back(*name);
    }
    return names;
}

void Skin::AddElement(const std::string& name) {
    // The map ignores ASCII case and is shared by windows, objects and controls, so "Edit" and
    // "EDIT" clash even across the two lists.
    if (elements_.count(name)) throw Exception("Skin description: [" + name + "] is listed twice");
    elements_.emplace(name, SkinElement::Parse(RequiredSection(description_, name), pictures_));
}

const SkinElement* Skin::Find(std::string_view name) const {
    auto it = elements_.find(name);
    return it == elements_.end() ? nullptr : &it->second;
}

const SkinElement& Skin::Element(std::string_view name) const {
    const SkinElement* element = Find(name);
    if (!element) throw Exception("The skin has no element \"" + std::string(name) + "\"");
    return *element;
}
