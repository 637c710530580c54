#pragma once
// The look of our skin in one place: light neutral surfaces, one deep teal accent for the
// caption, focus and selection, thin borders, and text in one Chinese face.
#include "Rgb.h"

#include "skin/SkinTypes.h"

namespace Theme {

inline const SkinColor kKey = Hex(0xFF00FF);  // the transparent colour

inline const SkinColor kWhite = Hex(0xFFFFFF);
inline const SkinColor kSurface = Hex(0xF4F6F8);      // form and page background
inline const SkinColor kBar = Hex(0xECEFF2);          // panels (button bar, search bars)
inline const SkinColor kSunken = Hex(0xE6EAEE);       // inactive tabs, scroll tracks
inline const SkinColor kTrack = Hex(0xF0F2F4);
inline const SkinColor kLine = Hex(0xE1E6EA);         // grid lines, separators
inline const SkinColor kBorderLight = Hex(0xD3D9DE);  // disabled borders, panel edges
inline const SkinColor kBorder = Hex(0xB8C2CA);       // control borders
inline const SkinColor kBorderDark = Hex(0x97A4AE);   // pressed borders
inline const SkinColor kText = Hex(0x1F2A33);
inline const SkinColor kTextSoft = Hex(0x3D4A54);
inline const SkinColor kTextDisabled = Hex(0x9AA5AE);
inline const SkinColor kGlyph = Hex(0x4A5963);

inline const SkinColor kAccent = Hex(0x1F6F78);        // deep teal
inline const SkinColor kAccentDark = Hex(0x15535A);
inline const SkinColor kAccentDeep = Hex(0x0F3F45);
inline const SkinColor kAccentMid = Hex(0x5E9DA4);
inline const SkinColor kAccentSoft = Hex(0xA9CFD3);
inline const SkinColor kAccentLight = Hex(0xD7ECEE);
inline const SkinColor kAccentWash = Hex(0xEAF4F5);
inline const SkinColor kCaptionTop = Hex(0x267C86);
inline const SkinColor kCaptionBottom = Hex(0x1C6870);

inline const SkinColor kSlate = Hex(0x7C8C97);         // inactive caption
inline const SkinColor kSlateTop = Hex(0x8797A2);
inline const SkinColor kSlateBottom = Hex(0x76868F);
inline const SkinColor kSlateDark = Hex(0x5F6E78);
inline const SkinColor kSlateText = Hex(0xE4E9EC);

inline const SkinColor kDanger = Hex(0xC8423B);        // close button, hot
inline const SkinColor kDangerDark = Hex(0x9E2F29);

inline const char* const kFace = "Microsoft JhengHei";
inline const SkinFont kFont{kFace, 12, false};
inline const SkinFont kBoldFont{kFace, 12, true};
inline const SkinFont kCaptionFont{kFace, 16, true};

}  // namespace Theme
