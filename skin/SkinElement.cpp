/*
 * Turns one ini section into an element's parts, fonts, colours and plain values, and answers
 * lookups on them by name. Parse is the way in: it hands the entries one at a time to ReadEntry,
 * which sorts them by the form of their key, and then has Validate check the parts against the
 * loaded pictures. The check waits until the entries are read, so the keys may come in any order.
 * Plain values stay text until Int is asked for a number, so Int can still throw on an element
 * that parsed without error.
 */
#include "skin/SkinElement.h"

#include "skin/SkinValues.h"

#include "platform/Exception.h"

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && IniNamesEqual(text.substr(text.size() - suffix.size()), suffix);
}

// Walks the states by number, so their values must run from 0 to kSkinStateCount - 1 without gaps.
// An empty result sends ReadPartEntry on to the part settings.
std::optional<SkinState> StateNamed(std::string_view name) {
    for (int i = 0; i < kSkinStateCount; ++i) {
        auto state = static_cast<SkinState>(i);
        if (IniNamesEqual(name, SkinStateName(state))) return state;
    }
    return std::nullopt;
}

}  // namespace

SkinElement SkinElement::Parse(const IniSection& section, const std::vector<SkinPicture>& pictures) {
    SkinElement element(section.Name());
    for (const auto& [key, value] : section.Entries()) {
        try {
            element.ReadEntry(key, value);
        } catch (const Exception& e) {
            // The value parsers see just the text, so the section and key are added here.
            throw Exception("Skin section [" + section.Name() + "], key " + key + ": " + e.Message());
        }
    }
    element.Validate(pictures);
    return element;
}

void SkinElement::ReadEntry(const std::string& key, const std::string& value) {
    // The last dot divides the key, so a part name may hold dots itself: "A.B.Hot" is state Hot of
    // part "A.B". A key with a dot is a part key even when it ends in Font or Color.
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos) {
        ReadPartEntry(std::string_view(key).substr(0, dot), std::string_view(key).substr(dot + 1), value);
    } else if (IniNamesEqual(key, "Type")) {
        type_ = value;
    } else if (IniNamesEqual(key, "Picture")) {
        picture_ = SkinValues::ParseInt(value);
    } else if (EndsWith(key, "Font")) {
        fonts_[key] = SkinValues::ParseFont(value);
    } else if (EndsWith(key, "Color")) {
        colors_[key] = SkinValues::ParseColor(value);
    } else {
        values_[key] = value;
    }
}

void SkinElement::ReadPartEntry(std::string_view partName, std::string_view attribute, const std::string& value) {
    if (partName.empty()) throw Exception("no part name before the dot");
    // The part is made at its first mention, so margins may come before the first rectangle;
    // Validate refuses a part that ends up without a Normal one.
    SkinPart& part = PartNamed(partName);
    if (auto state = StateNamed(attribute)) {
        part.SetRect(*state, SkinValues::ParseRect(value));
    } else if (IniNamesEqual(attribute, "Margins")) {
        part.SetMargins(SkinValues::ParseMargins(value));
    } else if (IniNamesEqual(attribute, "Picture")) {
        part.SetPicture(SkinValues::ParseInt(value));
    } else if (IniNamesEqual(attribute, "Transparent")) {
        part.SetTransparent(SkinValues::ParseInt(value) != 0);
    } else {
        throw Exception("\"" + std::string(attribute) + "\" is not a state or part setting");
    }
}

void SkinElement::Validate(const std::vector<SkinPicture>& pictures) {
    for (SkinPart& part : parts_) {
        const std::string where = "Skin section [" + name_ + "], part " + part.Name() + ": ";
        if (!part.HasState(SkinState::Normal)) throw Exception(where + "no Normal rectangle");
        // When the section gives no picture either, the number stays below 0 and the next test
        // throws.
        if (part.Picture() < 0) part.SetPicture(picture_);
        if (part.Picture() < 0 || part.Picture() >= static_cast<int>(pictures.size())) {
            throw Exception(where + "picture " + std::to_string(part.Picture()) + " does not exist (the skin has " +
                            std::to_string(pictures.size()) + ")");
        }
        const SkinPicture& picture = pictures[static_cast<size_t>(part.Picture())];
        const SkinMargins& m = part.Margins();
        for (int i = 0; i < kSkinStateCount; ++i) {
            auto state = static_cast<SkinState>(i);
            if (!part.HasState(state)) continue;
            const SkinRect& r = part.Rect(state);
            if (!picture.Contains(r)) {
                throw Exception(where + SkinStateName(state) + " rectangle " + SkinValues::Format(r) +
                                " lies outside picture " + std::to_string(part.Picture()) + " (" +
                                std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + ")");
            }
            // The margins are shared by the part's states, so each rectangle must hold them: left
            // 6 and right 6 fit a width of 12, with no middle left, and fail at 11.
            if (m.left + m.right > r.w || m.top + m.bottom > r.h) {
                throw Exception(where + "margins " + SkinValues::Format(m) + " are wider than the " +
                                SkinStateName(state) + " rectangle " + SkinValues::Format(r));
            }
        }
    }
}

// Adding a part can move the list in memory, so a reference from here holds only until the next
// new part.
SkinPart& SkinElement::PartNamed(std::string_view name) {
    for (SkinPart& part : parts_) {
        if (IniNamesEqual(part.Name(), name)) return part;
    }
    parts_.emplace_back(std::string(name));
    return parts_.back();
}

const SkinPart* SkinElement::FindPart(std::string_view name) const {
    for (const SkinPart& part : parts_) {
        if (IniNamesEqual(part.Name(), name)) return &part;
    }
    return nullptr;
}

const SkinFont* SkinElement::FindFont(std::string_view key) const {
    auto it = fonts_.find(key);
    return it == fonts_.end() ? nullptr : &it->second;
}

std::optional<SkinColor> SkinElement::FindColor(std::string_view key) const {
    auto it = colors_.find(key);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

SkinColor SkinElement::Color(std::string_view key, SkinColor fallback) const {
    return FindColor(key).value_or(fallback);
}

// The fallback covers a missing key, not a malformed number, which throws.
int SkinElement::Int(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try {
        return SkinValues::ParseInt(it->second);
    } catch (const Exception& e) {
        throw Exception("Skin section [" + name_ + "], key " + it->first + ": " + e.Message());
    }
}

std::string SkinElement::Text(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}
