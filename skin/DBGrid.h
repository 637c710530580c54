/*
 * Supplies the painting steps that TCustomSkinGrid leaves to its subclasses, using system colours
 * in place of skin pictures.
 */
#pragma once
// TDBGrid: the plain data grid, drawn with system colours and the control's own font.
#include "skin/SkinGrid.h"

class TDBGrid : public TCustomSkinGrid {
public:
    explicit TDBGrid(TComponent* owner) : TCustomSkinGrid(owner) {}
    std::string ClassName() const override { return "TDBGrid"; }

protected:
    void DrawTitleCell(HDC dc, const RECT& r, const std::string& text) override;
    void DrawCorner(HDC dc, const RECT& r) override;
    void DrawIndicatorCell(HDC dc, const RECT& r, bool current) override;
    // The background is filled here too, so callers need not erase the cell first.
    void DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool currentRow, bool selected) override;
    void DrawEmptyArea(HDC dc, const RECT& r) override;

private:
    // Covers the whole rectangle, so it must run before any text or marker.
    void DrawFixedCell(HDC dc, const RECT& r);
    void DrawLines(HDC dc, const RECT& r);
};
