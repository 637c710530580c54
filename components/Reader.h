#pragma once
// Builds components from a dialog definition: creates them in definition order with their
// stored settings, resolves the references between them once everything is read (in reading
// order), then lets each finish loading. Members and handlers of the root are bound by name.
#include <functional>
#include <string>
#include <vector>

#include "components/ComponentClass.h"
#include "components/DefinitionValue.h"

class TComponent;
using TNotifyEvent = std::function<void(TComponent* sender)>;

// What a root component (a form) offers the reader: its member slots and its handlers by name.
class TDefinitionRoot {
public:
    virtual ~TDefinitionRoot() = default;
    virtual void BindMember(const std::string& name, TComponent* component) = 0;
    virtual TNotifyEvent FindHandler(const std::string& name) = 0;
};

class TReader {
public:
    TReader(const std::vector<const ComponentClassList*>& classes);

    // Reads `definition` into `root` (already constructed; its own settings are applied too).
    void ReadRoot(TComponent* root, TDefinitionRoot* binding, const DefinitionObject& definition);

    // For components' ReadProperty: a reference to another component by name, resolved after
    // reading; an unknown name fails then.
    void DeferReference(const DefinitionValue& value, std::function<void(TComponent*)> assign);
    // A handler of the root, bound by name now.
    TNotifyEvent Handler(const DefinitionValue& value);

    // Typed views of a stored value; each fails with a clear message on a value of another kind.
    std::string Text(const DefinitionValue& value) const;    // UTF-8 stored, ANSI returned
    std::wstring WideText(const DefinitionValue& value) const;
    int Integer(const DefinitionValue& value) const;
    bool Boolean(const DefinitionValue& value) const;
    std::vector<std::string> Strings(const DefinitionValue& value) const;  // a list of strings
    std::vector<std::string> SetMembers(const DefinitionValue& value) const;

    TComponent* Root() const { return root_; }

private:
    struct Fixup {
        TComponent* component;
        std::string target;
        std::function<void(TComponent*)> assign;
    };

    TComponent* CreateComponent(const DefinitionObject& object, TComponent* parent);
    void ReadProperties(TComponent* component, const DefinitionObject& object);
    void ReadChildren(TComponent* parent, const DefinitionObject& object);
    void ResolveFixups();
    const ComponentClass* FindClass(const std::string& name) const;

    std::vector<const ComponentClassList*> classes_;
    TComponent* root_ = nullptr;
    TDefinitionRoot* binding_ = nullptr;
    TComponent* current_ = nullptr;
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
};
