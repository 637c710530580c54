/*
 * Turns a parsed definition into live components in two passes. The first walks the tree depth
 * first: a component is created, its properties are read, then its children follow, and each
 * component's ReadProperty can call back into the typed accessors here. References are only queued
 * during that walk, because their target may come later in the definition. The second pass
 * resolves the queue, and Loaded is called once that has succeeded. A failure in either pass
 * throws out of ReadRoot.
 */
#include "components/Reader.h"

#include "components/Component.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Text.h"

// Copies the pointers, not the lists behind them, so the class lists must outlive the reader.
TReader::TReader(const std::vector<const ComponentClassList*>& classes) : classes_(classes) {}

void TReader::ReadRoot(TComponent* root, TDefinitionRoot* binding, const DefinitionObject& definition) {
    root_ = root;
    binding_ = binding;
    root->BeginLoading();
    root->SetName(definition.name);
    loaded_.push_back(root);
    ReadProperties(root, definition);
    ReadChildren(root, definition);
    ResolveFixups();
    // Runs after ResolveFixups so that references are already assigned; the root comes first, then
    // the others in creation order.
    for (TComponent* component : loaded_) component->Loaded();
}

void TReader::ReadChildren(TComponent* parent, const DefinitionObject& object) {
    for (const DefinitionObject& child : object.children) {
        TComponent* component = CreateComponent(child, parent);
        ReadProperties(component, child);
        ReadChildren(component, child);
    }
}

TComponent* TReader::CreateComponent(const DefinitionObject& object, TComponent* parent) {
    const ComponentClass* type = FindClass(object.className);
    if (!type) throw Exception("Class " + object.className + " not found");
    // Gets root_ at any depth; the nesting is set separately through SetParentComponent.
    TComponent* component = type->create(root_);
    component->BeginLoading();
    loaded_.push_back(component);
    component->SetName(object.name);
    component->SetParentComponent(parent);
    if (binding_) binding_->BindMember(object.name, component);
    return component;
}

void TReader::ReadProperties(TComponent* component, const DefinitionObject& object) {
    // Remembered so that a reference queued by DeferReference can name its component if the target
    // is not found.
    current_ = component;
    for (const DefinitionProperty& property : object.properties) {
        try {
            if (!component->ReadProperty(property.name, property.value, *this))
                throw Exception("Property " + property.name + " does not exist");
        } catch (const Exception& e) {
            // Adds the place to the message, as in "Error reading FormSearch.Left: Invalid
            // property value".
            throw Exception("Error reading " + object.name + "." + property.name + ": " + e.Message());
        }
    }
}

void TReader::DeferReference(const DefinitionValue& value, std::function<void(TComponent*)> assign) {
    if (value.kind != DefinitionValue::Kind::Identifier) throw Exception("Invalid property value");
    fixups_.push_back({current_, value.text, std::move(assign)});
}

void TReader::ResolveFixups() {
    for (Fixup& fixup : fixups_) {
        // The root is compared first, so a component can refer to the form itself by name.
        TComponent* target = SameText(fixup.target, root_->Name()) ? root_ : root_->FindComponent(fixup.target);
        if (!target) throw Exception("Unresolved reference to " + fixup.target + " in " + fixup.component->Name());
        fixup.assign(target);
    }
    fixups_.clear();
}

TNotifyEvent TReader::Handler(const DefinitionValue& value) {
    if (value.kind != DefinitionValue::Kind::Identifier) throw Exception("Invalid property value");
    // Without a binding the handler stays empty and fails like an unknown name.
    TNotifyEvent handler = binding_ ? binding_->FindHandler(value.text) : TNotifyEvent();
    if (!handler) throw Exception("Method " + value.text + " not found");
    return handler;
}

const ComponentClass* TReader::FindClass(const std::string& name) const {
    // The first match wins, so an earlier list takes precedence over a later one.
    for (const ComponentClassList* list : classes_)
        for (const ComponentClass& entry : *list)
            if (SameText(entry.name, name)) return &entry;
    return nullptr;
}

std::string TReader::Text(const DefinitionValue& value) const {
    if (value.kind != DefinitionValue::Kind::String) throw Exception("Invalid property value");
    return AnsiFromUtf8(value.text);
}

std::wstring TReader::WideText(const DefinitionValue& value) const {
    if (value.kind != DefinitionValue::Kind::String) throw Exception("Invalid property value");
    return WideFromUtf8(value.text);
}

int TReader::Integer(const DefinitionValue& value) const {
    // A Float such as 2.0 is rejected too, not rounded.
    if (value.kind != DefinitionValue::Kind::Integer) throw Exception("Invalid property value");
    return static_cast<int>(value.integer);
}

bool TReader::Boolean(const DefinitionValue& value) const {
    if (value.IsIdentifier("True")) return true;
    if (value.IsIdentifier("False")) return false;
    throw Exception("Invalid property value");
}

std::vector<std::string> TReader::Strings(const DefinitionValue& value) const {
    if (value.kind != DefinitionValue::Kind::List) throw Exception("Invalid property value");
    std::vector<std::string> out;
    // One item that is not a String fails the whole list.
    for (const DefinitionValue& item : value.items) out.push_back(Text(item));
    return out;
}

std::vector<std::string> TReader::SetMembers(const DefinitionValue& value) const {
    if (value.kind != DefinitionValue::Kind::Set) throw Exception("Invalid property value");
    std::vector<std::string> out;
    for (const DefinitionValue& item : value.items) out.push_back(item.text);
    return out;
}
