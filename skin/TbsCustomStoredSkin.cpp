/*
 * Fetches the resource a derived class names, runs it through that class's decoder and rethrows a
 * failure under the component's name; the FileName property is merely stored and plays no part in
 * loading.
 */
#include "skin/TbsCustomStoredSkin.h"

#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Module.h"
#include "platform/Text.h"

std::shared_ptr<const Skin> TbsCustomStoredSkin::LoadSkin() const {
    try {
        return std::make_shared<const Skin>(Decode(ModuleResource(ResourceName())));
    } catch (const Exception& e) {
        throw ComponentError(Name(), e.Message());
    }
}

bool TbsCustomStoredSkin::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "FileName")) fileName_ = reader.Text(value);
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}
