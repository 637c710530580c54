#include "Palette.h"

#include "Theme.h"

#include <stdexcept>

namespace {
uint32_t Key(SkinColor c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }
}  // namespace

Palette::Palette() {
    using namespace Theme;
    for (SkinColor c : {kWhite, kSurface, kBar, kSunken, kTrack, kLine, kBorderLight, kBorder, kBorderDark, kText,
                        kTextSoft, kTextDisabled, kGlyph, kAccent, kAccentDark, kAccentDeep, kAccentMid, kAccentSoft,
                        kAccentLight, kAccentWash, kCaptionTop, kCaptionBottom, kSlate, kSlateTop, kSlateBottom,
                        kSlateDark, kSlateText, kDanger, kDangerDark}) {
        Add(c);
    }
    AddRamp(kWhite, Hex(0x18212A), 96);
    AddRamp(Hex(0xF2F9FA), kAccentDeep, 56);
    AddRamp(kAccentMid, kWhite, 12);
    AddRamp(Hex(0xC4CED5), kSlateDark, 20);
    AddRamp(Hex(0xF7DEDB), kDangerDark, 14);
    AddRamp(kDanger, kWhite, 8);
    // The caption bars' gradients get steps of their own, or they band.
    AddRamp(kCaptionTop, kCaptionBottom, 10);
    AddRamp(kSlateTop, kSlateBottom, 8);
    while (colors_.size() < 255) colors_.push_back(kWhite);
    if (colors_.size() > 255) throw std::logic_error("palette holds more than 255 colours");
    colors_.push_back(kKey);
}

void Palette::Add(SkinColor c) { colors_.push_back(c); }

void Palette::AddRamp(SkinColor from, SkinColor to, int steps) {
    for (int i = 0; i < steps; ++i) Add(Mix(from, to, static_cast<double>(i) / (steps - 1)));
}

uint8_t Palette::IndexOf(SkinColor c) {
    if (c == Theme::kKey) return 255;
    auto found = cache_.find(Key(c));
    if (found != cache_.end()) return found->second;
    long best = -1;
    uint8_t bestIndex = 0;
    for (size_t i = 0; i + 1 < colors_.size(); ++i) {
        const long dr = long{c.r} - colors_[i].r, dg = long{c.g} - colors_[i].g, db = long{c.b} - colors_[i].b;
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best < 0 || distance < best) {
            best = distance;
            bestIndex = static_cast<uint8_t>(i);
        }
    }
    cache_.emplace(Key(c), bestIndex);
    return bestIndex;
}
