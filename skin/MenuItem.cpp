/*
 * Connects a menu item to its popup menu while a definition is read, and hands clicks to the
 * assigned handler.
 */
#include "skin/MenuItem.h"

#include "platform/Text.h"
#include "skin/SkinPopupMenu.h"

// Runs while the item still exists, so Remove gets a valid pointer.
TMenuItem::~TMenuItem() {
    if (menu_) menu_->Remove(this);
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

bool TMenuItem::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "Caption")) caption_ = reader.Text(value);
    else if (SameText(name, "OnClick")) OnClick = reader.Handler(value);
    else if (SameText(name, "ShortCut") || SameText(name, "Hint") || SameText(name, "HelpContext"))
        ;  // the condition menu has no shortcuts or hints
    else return TComponent::ReadProperty(name, value, reader);
    return true;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // A parent of another type is ignored and menu_ stays as it was.
    if (auto* menu = dynamic_cast<TbsSkinPopupMenu*>(parent)) menu->Add(this);
}
