#pragma once
// One drawable part of a skin element (a button's face, a scroll bar's thumb, a combo box's
// arrow): a picture, a source rectangle per state, and the nine-slice margins.
#include "skin/SkinTypes.h"

#include <array>
#include <optional>
#include <string>

class SkinPart {
public:
    explicit SkinPart(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    int Picture() const { return picture_; }
    // The state's rectangle, or the Normal one where the skin gives none for the state.
    const SkinRect& Rect(SkinState state) const;
    bool HasState(SkinState state) const { return rects_[static_cast<int>(state)].has_value(); }
    const SkinMargins& Margins() const { return margins_; }
    // Pixels in the skin's transparent colour are not drawn (rounded corners, glyphs).
    bool Transparent() const { return transparent_; }

    void SetPicture(int picture) { picture_ = picture; }
    void SetRect(SkinState state, const SkinRect& r) { rects_[static_cast<int>(state)] = r; }
    void SetMargins(const SkinMargins& m) { margins_ = m; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }

private:
    std::string name_;
    int picture_ = -1;
    std::array<std::optional<SkinRect>, kSkinStateCount> rects_;
    SkinMargins margins_;
    bool transparent_ = false;
};
