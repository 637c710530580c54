#pragma once
// The plain stored skin of the dialog. Its bytes travel as the RCDATA resource VANDREL_SKIN of
// this module.
#include "skin/TbsCustomStoredSkin.h"

class TbsStoredSkin : public TbsCustomStoredSkin {
public:
    using TbsCustomStoredSkin::TbsCustomStoredSkin;
    std::string ClassName() const override { return "TbsStoredSkin"; }

protected:
    const char* ResourceName() const override { return "VANDREL_SKIN"; }
    Skin Decode(const std::vector<uint8_t>& bytes) const override { return Skin::LoadStored(bytes); }
};
