/*
 * Paints the grid's cells with GDI. Fixed cells share a raised button face from DrawFixedCell, and
 * data cells share the optional separators from DrawLines. Backgrounds come first, then lines and
 * text, because the fills cover the full cell. Objects selected into the device context are put
 * back before a method returns.
 */
#include "skin/DBGrid.h"

#include "framework/Font.h"
#include "platform/Win32Handle.h"

void TDBGrid::DrawFixedCell(HDC dc, const RECT& r) {
    RECT face = r;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &face, BDR_RAISEDINNER, BF_RECT);
}

void TDBGrid::DrawLines(HDC dc, const RECT& r) {
    // The system owns this brush, so it must not be deleted.
    HBRUSH line = ::GetSysColorBrush(COLOR_BTNFACE);
    if (HasOption(TDBGridOption::dgColLines)) {
        // FillRect leaves out the right and bottom edges, so this one-pixel strip is the last
        // column inside the cell.
        RECT right{r.right - 1, r.top, r.right, r.bottom};
        ::FillRect(dc, &right, line);
    }
    if (HasOption(TDBGridOption::dgRowLines)) {
        RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
        ::FillRect(dc, &bottom, line);
    }
}

void TDBGrid::DrawTitleCell(HDC dc, const RECT& r, const std::string& text) {
    DrawFixedCell(dc, r);
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    HGDIOBJ old = ::SelectObject(dc, CellFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
}

void TDBGrid::DrawCorner(HDC dc, const RECT& r) { DrawFixedCell(dc, r); }

void TDBGrid::DrawIndicatorCell(HDC dc, const RECT& r, bool current) {
    DrawFixedCell(dc, r);
    if (!current) return;
    // The current-row marker: a small right-pointing triangle.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Drawn around the centre: a cell from (0,0) to (12,20) gives (4,6), (8,10) and (4,14).
    POINT arrow[] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polygon(dc, arrow, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}

void TDBGrid::DrawDataCell(HDC dc, const RECT& r, const std::string& text, bool, bool selected) {
    // A selected cell looks like any other while the grid lacks the focus. The unnamed parameter,
    // the current row, does not affect the drawing.
    bool highlight = selected && Focused();
    RECT cell = r;
    UniqueBrush back(::CreateSolidBrush(highlight ? ::GetSysColor(COLOR_HIGHLIGHT) : ResolveColor(color_)));
    ::FillRect(dc, &cell, back.get());
    DrawLines(dc, r);
    // Two pixels of side margin, and one at the bottom to keep text and focus frame off the row
    // line.
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom - 1};
    HGDIOBJ old = ::SelectObject(dc, CellFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, highlight ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ResolveColor(Font().Color()));
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
    // Comes last, since the background fill would erase the frame.
    if (selected && Focused()) ::DrawFocusRect(dc, &t);
}

// Uses the same colour as unhighlighted cells, so the space without cells blends in with them.
void TDBGrid::DrawEmptyArea(HDC dc, const RECT& r) {
    UniqueBrush back(::CreateSolidBrush(ResolveColor(color_)));
    ::FillRect(dc, &r, back.get());
}
