#pragma once
// The component model: every control and data component has a name, an owner that frees it,
// free notification for components that refer to one another, and the loading protocol of the
// dialog definition (stored settings, then references, then Loaded).
#include <string>
#include <type_traits>
#include <vector>

class TReader;
struct DefinitionValue;

enum class TOperation { opInsert, opRemove };

class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The one way components come into being: the owner (if any) frees it with itself.
    template <typename T, typename... Args>
    static T* Create(TComponent* owner, Args&&... args) {
        static_assert(std::is_base_of_v<TComponent, T>);
        return new T(owner, std::forward<Args>(args)...);
    }
    // Frees a component at once; its owner forgets it.
    static void Free(TComponent* component) { delete component; }

    virtual std::string ClassName() const { return "TComponent"; }
    const std::string& Name() const { return name_; }
    // Fails with "A component named X already exists" when a sibling has the name.
    virtual void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const std::string& name) const;

    // Asks `other` to be told (Notification opRemove) when this component is destroyed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    virtual void Notification(TComponent* component, TOperation operation) {}

    // Loading. ReadProperty applies one stored setting and returns false for a name the
    // component does not know; references and handlers are deferred through the reader.
    virtual bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader);
    // Called once every component of the definition is read and every reference resolved.
    virtual void Loaded() { loading_ = false; }
    // The component the definition nests this one in (a control's parent, a menu item's menu).
    virtual void SetParentComponent(TComponent* parent) {}
    bool IsLoading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    bool IsDestroying() const { return destroying_; }

    intptr_t Tag = 0;

protected:
    void MarkDestroying() { destroying_ = true; }

private:
    void InsertComponent(TComponent* child);
    void RemoveComponent(TComponent* child);
    void DestroyComponents();

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool loading_ = false;
    bool destroying_ = false;
};

// Checked down-cast for references read by name.
template <typename T>
T* ComponentAs(TComponent* component) {
    return dynamic_cast<T*>(component);
}
