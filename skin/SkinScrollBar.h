#pragma once
// TbsSkinScrollBar: a skinned scroll bar control (Kind sbHorizontal / sbVertical, element
// "hscrollbar" / "vscrollbar"), laid out by SkinScrollBarLayout. It never takes the focus.
// Positions run from Min to Max - PageSize + 1, as in a Win32 SCROLLINFO; OnChange fires when
// the user (or SetPosition) moves it.
#include <string>

#include "skin/SkinScrollBarLayout.h"
#include "skin/TbsSkinControl.h"

class TbsSkinScrollBar : public TbsSkinControl {
public:
    explicit TbsSkinScrollBar(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinScrollBar"; }

    bool Vertical() const { return vertical_; }
    void SetVertical(bool vertical);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return page_; }
    int Position() const { return position_; }
    // Sets the range without OnChange; the position is clamped.
    void SetParams(int min, int max, int page, int position);
    // Moves and fires OnChange when the position changes.
    void SetPosition(int position);
    int MaxPosition() const;

    bool CanFocus() const override { return false; }

    bool ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) override;

    TNotifyEvent OnChange;

protected:
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;

private:
    SkinScrollBarLayout Layout() const;
    SkinScrollBarLayout PlainLayout() const;
    void PaintPlain(HDC dc, const SkinScrollBarLayout& layout);
    void MouseDownAt(POINT p);
    void MouseMoveTo(POINT p);
    void Step(SkinScrollBarHit hit);

    bool vertical_ = false;
    int min_ = 0, max_ = 100, page_ = 0, position_ = 0;
    SkinScrollBarHit pressed_ = SkinScrollBarHit::None;
    int dragOffset_ = 0;   // where in the thumb the drag took hold
};
