/*
 * Connects names in a definition to a form class's data members and methods. A form class fills
 * the table through chained Member and Handler calls, and a form then passes itself to BindMember
 * and FindHandler when its definition is read. Entries hold pointers to members rather than
 * objects, so one table can serve every instance of the class.
 */
#pragma once
// One table per form class that binds the components of its definition to the form's members
// and its handlers to the event settings, both by name.
#include <functional>
#include <string>
#include <vector>

#include "components/Component.h"
#include "components/Reader.h"
#include "platform/Exception.h"
#include "platform/Text.h"

template <typename Form>
class TFormBindings {
public:
    template <typename T>
    TFormBindings& Member(const char* name, T* Form::*slot) {
        members_.push_back({name, [slot, name](Form& form, TComponent* component) {
                                // The cast gives null for a component of another class, so a
                                // mismatch fails while binding and not at the member's first use.
                                T* typed = dynamic_cast<T*>(component);
                                if (!typed) throw Exception(std::string("Component ") + name + " has the wrong class");
                                form.*slot = typed;
                            }});
        return *this;
    }

    TFormBindings& Handler(const char* name, void (Form::*method)(TComponent*)) {
        handlers_.push_back({name, method});
        return *this;
    }

    void BindMember(Form& form, const std::string& name, TComponent* component) const {
        for (const auto& member : members_)
            if (SameText(member.name, name)) member.bind(form, component);
    }

    TNotifyEvent FindHandler(Form& form, const std::string& name) const {
        for (const auto& handler : handlers_)
            if (SameText(handler.name, name)) {
                auto method = handler.method;
                // The returned event holds a plain pointer to the form and must not be called
                // after the form is gone.
                Form* target = &form;
                return [target, method](TComponent* sender) { (target->*method)(sender); };
            }
        // An unknown name gives an empty event; the caller has to test it.
        return {};
    }

private:
    struct MemberEntry {
        // Only the pointer is kept, so the name must outlive the table, as a string literal does.
        const char* name;
        std::function<void(Form&, TComponent*)> bind;
    };
    struct HandlerEntry {
        const char* name;
        void (Form::*method)(TComponent*);
    };
    std::vector<MemberEntry> members_;
    std::vector<HandlerEntry> handlers_;
};
