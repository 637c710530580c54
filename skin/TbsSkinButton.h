#pragma once
// A push button of our own window class drawn with the skin's "button" element: a click or
// Space fires the click event; Enter does nothing. The face follows the state (normal, hot,
// down, disabled, focused) and the caption is in the skin's font.
#include "skin/TbsSkinControl.h"

class TbsSkinButton : public TbsSkinControl {
public:
    explicit TbsSkinButton(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinButton"; }
    // The state the face is drawn in now.
    SkinState State() const;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PaintBackground(HDC dc, const RECT& rect) override;
    void Paint(HDC dc) override;
    bool KeyDown(WORD key, bool shift) override;

private:
    void PaintPlain(HDC dc, const RECT& r, SkinState state);
    void MouseDownAt();
    void MouseMoveAt(int x, int y);
    void MouseUpAt(int x, int y);
    void KeyUp(WORD key);
    bool Inside(int x, int y) const;
    void Track();

    bool pressed_ = false;     // left button went down on us and is held
    bool pointerIn_ = false;   // the pointer is over the button
    bool spaceDown_ = false;
};
