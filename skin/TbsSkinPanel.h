#pragma once
// A container drawn with the skin's "panel" element (background and border). It never draws
// its caption; its children align inside a one-pixel border.
#include "skin/TbsSkinControl.h"

class TbsSkinPanel : public TbsSkinControl {
public:
    explicit TbsSkinPanel(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinPanel"; }
    RECT AlignRect() const override;

protected:
    void PaintBackground(HDC dc, const RECT& rect) override;

private:
    void PaintPlain(HDC dc, const RECT& rect);
};
