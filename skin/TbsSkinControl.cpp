/*
 * Links a window control to shared skin data and finds its drawing element there by name. Painter
 * and element are looked up at each use and not stored, so a change of skin data or name needs
 * only a repaint. Either can be null, and derived controls must be ready to draw without them.
 */
#include "skin/TbsSkinControl.h"

#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TbsSkinControl::TbsSkinControl(TComponent* owner, std::string skinDataName)
    : TWinControl(owner), skinDataName_(std::move(skinDataName)) {}

TbsSkinControl::~TbsSkinControl() {
    // Unregisters so that the skin data keeps no pointer to a destroyed control.
    if (skinData_) skinData_->RemoveClient(this);
}

void TbsSkinControl::SetSkinData(TbsSkinData* data) {
    if (data == skinData_) return;
    TbsSkinData::Relink(skinData_, data, *this, *this);
    Invalidate();
}

void TbsSkinControl::SetSkinDataName(const std::string& name) {
    if (name == skinDataName_) return;
    skinDataName_ = name;
    Invalidate();
}

const SkinPainter* TbsSkinControl::Painter() const { return skinData_ ? skinData_->Painter() : nullptr; }

const SkinElement* TbsSkinControl::Element() const {
    const SkinPainter* painter = Painter();
    return painter ? painter->Find(skinDataName_) : nullptr;
}

SkinState TbsSkinControl::DrawState(bool down, bool hot) const {
    // The order is the priority: a disabled control shows nothing else, and a pressed or hot one
    // hides its focus.
    if (!Enabled()) return SkinState::Disabled;
    if (down) return SkinState::Down;
    if (hot) return SkinState::Hot;
    if (Focused()) return SkinState::Focused;
    return SkinState::Normal;
}

bool TbsSkinControl::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "SkinData")) {
        // The reference is resolved later, since the named component may not have been read yet.
        reader.DeferReference(value, [this](TComponent* c) {
            SetSkinData(TbsSkinData::Referenced(*this, c));
        });
    } else if (SameText(name, "SkinDataName")) {
        skinDataName_ = reader.Text(value);
    } else {
        return TWinControl::ReadProperty(name, value, reader);
    }
    return true;
}

void TbsSkinControl::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == skinData_) {
        // Cleared so that neither painting nor the destructor uses the removed component.
        skinData_ = nullptr;
        Invalidate();
    }
}
