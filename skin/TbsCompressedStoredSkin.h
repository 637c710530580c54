#pragma once
// The compressed stored skin of the dialog. Its bytes travel as the RCDATA resource VANDREL_SKINZ of
// this module.
#include "skin/TbsCustomStoredSkin.h"

class TbsCompressedStoredSkin : public TbsCustomStoredSkin {
public:
    using TbsCustomStoredSkin::TbsCustomStoredSkin;
    std::string ClassName() const override { return "TbsCompressedStoredSkin"; }

protected:
    const char* ResourceName() const override { return "VANDREL_SKINZ"; }
    Skin Decode(const std::vector<uint8_t>& bytes) const override { return Skin::LoadCompressed(bytes); }
};
