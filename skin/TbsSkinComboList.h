#pragma once
// The drop-down list of a skinned chooser: a popup window below it that shows a run of rows
// drawn with the skin's "listbox" element. It never takes the activation or the focus; the
// chooser keeps both and drives it (rows, top row, highlighted row).
#include <string>
#include <vector>

#include "framework/WinControl.h"
#include "skin/SkinPainter.h"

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
    // The entry at a point of the list's client area, or -1.
    int RowAt(POINT client) const;
    // Shows the list below `anchor` (screen coordinates) without activating it.
    void Popup(const RECT& anchor, HWND owner);
    void Close();
    bool IsOpen() const;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PaintBackground(HDC dc, const RECT& rect) override;
    void Paint(HDC dc) override;

private:
    RECT RowsArea() const;
    const SkinElement* Element() const;

    const SkinPainter* painter_ = nullptr;
    const std::vector<std::string>* items_ = nullptr;
    int visibleRows_ = 8;
    int top_ = 0;
    int highlight_ = -1;
    HWND owner_ = nullptr;
};
