#pragma once
// A window-less label that paints its caption in its own plain font (the dialog's labels are
// not skinned: "MS Sans Serif" 8 point, from the form).
#include "framework/Control.h"

class TbsSkinStdLabel : public TControl {
public:
    explicit TbsSkinStdLabel(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinStdLabel"; }
    void Paint(HDC dc) override;
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

private:
    bool transparent_ = true;
};
