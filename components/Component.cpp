/*
 * Keeps the ownership tree and the mutual links between components consistent while they are
 * created, named and destroyed. An owner deletes its children, and a child that dies first takes
 * itself out of its owner's list. Components linked through FreeNotification hold each other in
 * freeNotifies_, so whichever goes first can tell the other to drop its pointer.
 */
#include "components/Component.h"

#include <algorithm>

#include "components/DefinitionValue.h"
#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Text.h"

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    // Tell everyone who refers to this component before it goes.
    std::vector<TComponent*> notifies;
    // Swapped out first, so that handlers which change the list cannot disturb the loop. Derived
    // parts of this object are already destroyed: a handler may compare the pointer but not use it
    // as its former class.
    notifies.swap(freeNotifies_);
    for (TComponent* other : notifies) {
        other->RemoveFreeNotification(this);
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        delete last;  // its destructor removes it from components_
    }
}

void TComponent::InsertComponent(TComponent* child) {
    components_.push_back(child);
    child->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* child) {
    auto it = std::find(components_.begin(), components_.end(), child);
    if (it != components_.end()) components_.erase(it);
    child->owner_ = nullptr;
    // An owner that is itself being destroyed is not told about each child.
    if (!destroying_) Notification(child, TOperation::opRemove);
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (owner_ && !name.empty()) {
        TComponent* existing = owner_->FindComponent(name);
        // The lookup can return this component itself when SameText takes the old and new names as
        // equal.
        if (existing && existing != this) throw Exception("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end()) {
        freeNotifies_.push_back(other);
        // The mutual calls end when the first side finds the other already listed.
        other->FreeNotification(this);  // both sides learn of the other's end
    }
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), other);
    if (it != freeNotifies_.end()) freeNotifies_.erase(it);
}

bool TComponent::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "Tag") && value.kind == DefinitionValue::Kind::Integer) {
        Tag = static_cast<intptr_t>(value.integer);
        return true;
    }
    return false;
}
