#pragma once
// A form read from a test's definition in which menu items name the handler Chosen: each item
// that runs records its name in `chosen`, in order.
#include <string>
#include <vector>

#include "framework/Form.h"

// The condition menu's items, as a popup menu's definition holds them: WHERE, AND, OR, each
// running Chosen.
inline constexpr const char* kConditionMenuItems = R"(    object WHERE1: TMenuItem
      Caption = 'WHERE'
      OnClick = Chosen
    end
    object AND1: TMenuItem
      Caption = 'AND'
      OnClick = Chosen
    end
    object OR1: TMenuItem
      Caption = 'OR'
      OnClick = Chosen
    end
)";

class MenuForm : public TForm {
public:
    MenuForm(const char* definition, std::vector<const ComponentClassList*> classes)
        : TForm(nullptr), lists_(std::move(classes)) {
        ReadDefinition(definition, lists_);
    }
    TNotifyEvent FindHandler(const std::string& name) override {
        if (name == "Chosen") return [this](TComponent* sender) { chosen.push_back(sender->Name()); };
        return {};
    }
    template <typename T>
    T* Find(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }

    std::vector<std::string> chosen;

private:
    std::vector<const ComponentClassList*> lists_;  // the reader keeps them while it reads
};
