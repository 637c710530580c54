#pragma once
// What the two stored skins share: a skin whose bytes travel as an RCDATA resource of this
// module, decoded by the format of the kind; FileName only records the description it was
// taken from ("SKIN.INI").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/Component.h"
#include "skin/Skin.h"

class TbsCustomStoredSkin : public TComponent {
public:
    using TComponent::TComponent;

    const std::string& FileName() const { return fileName_; }
    // Reads and decodes the resource; throws Exception naming this component on damage.
    std::shared_ptr<const Skin> LoadSkin() const;

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

protected:
    virtual const char* ResourceName() const = 0;
    virtual Skin Decode(const std::vector<uint8_t>& bytes) const = 0;

private:
    std::string fileName_;
};
