#pragma once
// The drop-down list of a skinned chooser: a popup window below it that shows a run of rows
// drawn with the skin's "listbox" element. It never takes the activation or the focus; the
// chooser keeps both and drives it (rows, top row, highlighted row), and hands it the mouse
// while it holds the capture.
//
// While the entries outnumber the visible rows, a vertical scroll bar ("vscrollbar") stands
// inside the frame at the right edge and the rows are narrowed by its width. The bar's range
// is the entries, its page the visible rows and its position the top row, so wheel and key
// scrolling move its thumb. Arrows step a row and the track a page, repeating while held;
// the thumb drags. Using the bar never picks an entry.
#include <string>
#include <vector>

#include "framework/WinControl.h"
#include "skin/SkinPainter.h"
#include "skin/SkinScrollBarLayout.h"

class TbsSkinComboList : public TWinControl {
public:
    explicit TbsSkinComboList(TComponent* owner);
    std::string ClassName() const override { return "TbsSkinComboList"; }

    void SetPainter(const SkinPainter* painter) { painter_ = painter; }
    void SetRows(const std::vector<std::string>* items, int visibleRows);
    int RowHeight() const;
    // Height of the whole list for `rows` rows, frame included.
    int ListHeight(int rows) const;
    int TopRow() const { return top_; }
    int Highlight() const { return highlight_; }
    // Moves the highlight and scrolls it into view.
    void SetHighlight(int index);
    void ScrollBy(int rows);
    // The entry at a point of the list's client area, or -1 (never under the scroll bar).
    int RowAt(POINT client) const;
    // Shows the list below `anchor` (screen coordinates) without activating it.
    void Popup(const RECT& anchor, HWND owner);
    void Close();
    bool IsOpen() const;

    // The scroll bar in client coordinates; empty bounds while every entry is in view.
    bool HasScrollBar() const;
    SkinScrollBarLayout ScrollBarLayout() const;
    // Mouse input the chooser passes on, at points of the list's client area. A press on the
    // bar returns true and holds it until the release (which returns true as well).
    bool PressScrollBar(POINT client);
    void MouseMoveTo(POINT client);
    bool ReleaseScrollBar();
    bool ScrollBarPressed() const { return pressed_ != SkinScrollBarHit::None; }

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PaintBackground(HDC dc, const RECT& rect) override;
    void Paint(HDC dc) override;

private:
    RECT FrameInside() const;
    RECT RowsArea() const;
    RECT ScrollBarBounds() const;
    int ScrollBarWidth() const;
    const SkinElement* Element() const;
    const SkinElement& ScrollBarElement() const;
    bool SkinnedScrollBar() const;
    int Count() const;
    int LastTop() const;
    void SetTop(int top);
    void PaintRows(HDC dc);
    void PaintScrollBar(HDC dc) const;
    void PaintPlainScrollBar(HDC dc, const SkinScrollBarLayout& layout) const;
    SkinState ScrollBarPartState(SkinScrollBarHit part) const;
    void StepScrollBar(SkinScrollBarHit part);
    void RepeatStep();
    void StopRepeat();

    const SkinPainter* painter_ = nullptr;
    const std::vector<std::string>* items_ = nullptr;
    int visibleRows_ = 8;
    int top_ = 0;
    int highlight_ = -1;
    HWND owner_ = nullptr;
    SkinScrollBarHit pressed_ = SkinScrollBarHit::None;
    SkinScrollBarHit hot_ = SkinScrollBarHit::None;
    int dragOffset_ = 0;  // where in the thumb the drag took hold
};
