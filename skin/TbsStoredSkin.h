#pragma once
// The plain stored skin of the dialog. Its bytes travel as the RCDATA resource VANDREL_SKIN of
// this module; FileName only records the description it was taken from ("SKIN.INI").
#include <memory>
#include <string>

#include "components/Component.h"
#include "skin/Skin.h"

class TbsStoredSkin : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TbsStoredSkin"; }

    const std::string& FileName() const { return fileName_; }
    // Reads and decodes the resource; throws Exception naming this component on damage.
    std::shared_ptr<const Skin> LoadSkin() const;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

private:
    std::string fileName_;
};
