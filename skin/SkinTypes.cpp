/*
 * Gives each drawing state its INI word; a value outside the enumeration passes the switch and
 * reads as Normal.
 */
#include "skin/SkinTypes.h"

const char* SkinStateName(SkinState state) {
    switch (state) {
    case SkinState::Normal: return "Normal";
    case SkinState::Hot: return "Hot";
    case SkinState::Down: return "Down";
    case SkinState::Disabled: return "Disabled";
    case SkinState::Focused: return "Focused";
    case SkinState::Active: return "Active";
    case SkinState::Inactive: return "Inactive";
    }
    return "Normal";
}
