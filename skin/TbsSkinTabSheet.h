#pragma once
// One page of a skinned page control: its caption is the tab's text, and it fills the page
// control's client area while it is the active page.
#include "framework/WinControl.h"

class TbsSkinPageControl;

class TbsSkinTabSheet : public TWinControl {
public:
    explicit TbsSkinTabSheet(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinTabSheet"; }

    TbsSkinPageControl* PageControl() const;
    void SetParent(TWinControl* parent) override;
    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

protected:
    void PaintBackground(HDC dc, const RECT& rect) override;
    void TextChanged() override;
};
