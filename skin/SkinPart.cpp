/*
 * Finds a state's rectangle; Normal must be set before it serves as fallback.
 */
#include "skin/SkinPart.h"

const SkinRect& SkinPart::Rect(SkinState state) const {
    const auto& r = rects_[static_cast<int>(state)];
    return r ? *r : *rects_[static_cast<int>(SkinState::Normal)];
}
