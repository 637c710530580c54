#pragma once
// The compressed stored skin of the dialog. Its bytes travel as the RCDATA resource VANDREL_SKINZ of
// this module; FileName only records the description it was taken from ("SKIN.INI").
#include <memory>
#include <string>

#include "components/Component.h"
#include "skin/Skin.h"

class TbsCompressedStoredSkin : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TbsCompressedStoredSkin"; }

    const std::string& FileName() const { return fileName_; }
    // Reads and decodes the resource; throws Exception naming this component on damage.
    std::shared_ptr<const Skin> LoadSkin() const;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

private:
    std::string fileName_;
};
