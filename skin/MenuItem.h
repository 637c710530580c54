#pragma once
// TMenuItem: one command of a popup menu (Caption, OnClick). Nested in a popup menu in the
// definition, it joins that menu in definition order.
#include <string>

#include "components/Component.h"
#include "components/Reader.h"

class TbsSkinPopupMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    ~TMenuItem() override;
    std::string ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    TbsSkinPopupMenu* Menu() const { return menu_; }
    void Click();

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;
    void SetParentComponent(TComponent* parent) override;

    TNotifyEvent OnClick;

private:
    friend class TbsSkinPopupMenu;
    std::string caption_;
    TbsSkinPopupMenu* menu_ = nullptr;
};
