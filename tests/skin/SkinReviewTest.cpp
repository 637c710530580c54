// Draws every element in every state into one picture for review: on the left the dialog's
// layout as our skin will show it, on the right a sheet of states. Saved as skin_review.bmp in
// the build tree.
#include "PainterFixture.h"
#include "TestCanvas.h"

#include "skin/SkinControlPainter.h"
#include "skin/SkinFramePainter.h"

namespace {

// Draws the two halves of the sheet onto one canvas. The methods move the viewport origin and then
// use coordinates local to the piece being drawn, so an Origin call must come before the drawing
// that relies on it. The canvas is held by reference and has to outlive the sheet.
class ReviewSheet {
public:
    // Members are initialised in the order they are declared, so painter_ must stay declared
    // before controls_, which is built from it. Binding skin_ to the object behind a temporary
    // pointer works because GeneratedSkin keeps its own static pointer to it.
    ReviewSheet(TestCanvas& canvas)
        : canvas_(canvas), dc_(canvas.Dc()), skin_(*GeneratedSkin()), painter_(GeneratedPainter()), controls_(painter_) {}

    void DrawDialog(int x, int y);
    void DrawStates(int x, int y);

private:
    // Element throws for an unknown name, so a missing element fails the test instead of leaving a
    // gap in the picture.
    const SkinElement& E(const char* name) const { return skin_.Element(name); }
    // The origin is set, not added to: a second call replaces the first, so callers pass the full
    // position on the canvas.
    void Origin(int x, int y) { ::SetViewportOrgEx(dc_, x, y, nullptr); }
    // Takes a width and height, unlike RECT itself, whose last two values are the right and bottom
    // edges.
    RECT R(int left, int top, int width, int height) const { return RECT{left, top, left + width, top + height}; }
    void Label(const RECT& r, const std::string& text) {
        painter_.DrawText(dc_, r, E("label"), text, SkinState::Normal, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    }
    void Grid(const RECT& r, bool titles, int rows, int currentRow, bool focused);

    TestCanvas& canvas_;
    HDC dc_;
    const Skin& skin_;
    SkinPainter& painter_;
    SkinControlPainter controls_;
};

// Draws a grid with made-up rows. The titles flag also picks the contents: with titles there are
// five product columns, without them a narrow column and one that fills the rest. Rows that would
// not fit whole are left out, and columns are cut at the right edge.
void ReviewSheet::Grid(const RECT& r, bool titles, int rows, int currentRow, bool focused) {
    const SkinElement& grid = E("grid");
    // The second argument applies when the skin does not set the size.
    const int indicator = grid.Int("IndicatorWidth", 12), rowHeight = grid.Int("RowHeight", 20);
    const char* headings[] = {u8"商品編號", u8"商品名稱", u8"商品條碼", u8"商品規格", u8"商品簡稱"};
    const int widths[] = {70, 120, 96, 70, 80};
    const char* names[] = {u8"可口可樂 350ml", u8"統一麵 肉燥風味", u8"舒潔 衛生紙", u8"光泉 鮮乳 936ml",
                           u8"義美 小泡芙", u8"黑松 沙士", u8"乖乖 玉米脆條", u8"維他露 P", u8"蘋果西打", u8"味全 醬油",
                           u8"御茶園 綠茶", u8"金車 伯朗咖啡"};
    // The background goes first because whole rows seldom end exactly at the bottom, and the strip
    // left over must not show what was there before.
    painter_.Fill(dc_, r, painter_.Color(grid, "Color", RGB(255, 255, 255)));
    int top = r.top;
    if (titles) {
        controls_.DrawGridCorner(dc_, RECT{r.left, top, r.left + indicator, top + rowHeight}, grid);
        int left = r.left + indicator;
        // With an indicator of 12 in a grid 382 wide, the fifth column starts at 368 and is cut to
        // 14 pixels.
        for (int c = 0; c < 5 && left < r.right; ++c) {
            // std::min is given int explicitly because the sum is an int and the RECT field a
            // LONG, from which it could not deduce one type. One heading is drawn hot to show that
            // look as well.
            controls_.DrawGridTitle(dc_, RECT{left, top, std::min<int>(left + widths[c], r.right), top + rowHeight}, grid,
                                    Ansi(headings[c]), c == 1 ? SkinState::Hot : SkinState::Normal);
            left += widths[c];
        }
        top += rowHeight;
    }
    // Titles use up a row: at a row height of 20, a grid 253 high has room for 11 rows below them,
    // although 12 are asked for.
    for (int row = 0; row < rows && top + rowHeight <= r.bottom; ++row, top += rowHeight) {
        controls_.DrawGridIndicator(dc_, RECT{r.left, top, r.left + indicator, top + rowHeight}, grid,
                                    row == currentRow ? SkinRowMarker::Current : SkinRowMarker::None);
        int left = r.left + indicator;
        for (int c = 0; c < (titles ? 5 : 2) && left < r.right; ++c) {
            // The second column of the plain list takes all that is left, so left then reaches the
            // right edge.
            const int width = titles ? widths[c] : (c == 0 ? 60 : r.right - left);
            std::string text;
            // Cell texts are computed from the row number, so the picture is the same on each run:
            // row 2 shows A1014 in the first column. The names repeat after 12 rows, and the last
            // column starts five names further on.
            if (c == 0) text = "A" + std::to_string(1000 + row * 7);
            else if (c == 1) text = titles ? Ansi(names[row % 12]) : std::to_string(12 + row * 3);
            else if (c == 2) text = "4710" + std::to_string(88000000 + row * 1379);
            else if (c == 3) text = Ansi(u8"箱");
            else text = Ansi(names[(row + 5) % 12]);
            SkinCellState state = SkinCellState::Normal;
            // In the current row one cell is shown focused and the others selected; when the grid
            // lacks focus, the whole row is selected.
            if (row == currentRow) state = (c == 1 && focused) ? SkinCellState::Focused : SkinCellState::Selected;
            // The second column of the plain list holds numbers and is aligned right. The last
            // argument alternates from row to row, starting with false.
            controls_.DrawGridCell(dc_, RECT{left, top, std::min<int>(left + width, r.right), top + rowHeight}, grid, text,
                                   state, c == 0 && !titles ? DT_LEFT : (c == 1 && !titles ? DT_RIGHT : DT_LEFT), row % 2 == 1);
            left += width;
        }
    }
}

// Paints from back to front: frame, client background, panels, then the controls on them. Moving a
// panel or fill further down would cover what has already been drawn.
void ReviewSheet::DrawDialog(int x, int y) {
    // The dialog: client 592 x 409 inside our frame.
    SkinFramePainter frame(painter_);
    const SkinMargins b = frame.Borders();
    // The window is sized from the client outwards, so the fixed client coordinates below stay
    // valid if the skin's borders change. With borders of 3, 31, 3 and 3 it is 598 x 443.
    const SIZE window{592 + b.left + b.right, 409 + b.top + b.bottom};
    Origin(x, y);
    const SkinFrameLayout layout = frame.Layout(window);
    SkinFrameState state;
    state.Button(SkinFrameButton::Close) = SkinState::Hot;
    frame.Draw(dc_, layout, Ansi(u8"商品查詢"), state);

    // From here on, coordinates count from the client's corner rather than the window's.
    Origin(x + layout.client.left, y + layout.client.top);
    painter_.Fill(dc_, R(0, 0, 592, 409), painter_.Color(E("FORMINFO"), "ClientColor", 0));
    controls_.DrawPanel(dc_, R(0, 0, 592, 33), E("panel"));
    controls_.DrawPanel(dc_, R(0, 33, 592, 335), E("panel"));

    // Page control at 1,34: strip, page frame, then the tabs opening into it.
    const SkinElement& tab = E("tab");
    controls_.DrawTabStrip(dc_, R(1, 34, 590, 20), tab);
    controls_.DrawTabClient(dc_, R(1, 54, 590, 313), tab);
    const std::string quick = Ansi(u8"快速查詢"), multi = Ansi(u8"多功查詢");
    // Tab widths depend on the text and so are measured first; the second tab starts 2 pixels
    // after the end of the first.
    const int quickWidth = controls_.TabWidth(dc_, tab, quick), multiWidth = controls_.TabWidth(dc_, tab, multi);
    // A tab from row 35 with height 20 ends at 55, one row into the page frame that starts at 54.
    // It has to be drawn after that frame for the overlap to show.
    controls_.DrawTab(dc_, R(3, 35, quickWidth, 20), tab, quick, SkinState::Active);
    controls_.DrawTab(dc_, R(3 + quickWidth + 2, 35, multiWidth, 20), tab, multi, SkinState::Hot);

    // Quick-search page at 2,55 (588 x 311).
    Origin(x + layout.client.left + 2, y + layout.client.top + 55);
    controls_.DrawPanel(dc_, R(0, 0, 588, 37), E("panel"));
    Label(R(56, 11, 60, 13), Ansi(u8"查詢欄位"));
    controls_.DrawComboBox(dc_, R(116, 8, 120, 20), E("combobox"), Ansi(u8"商品名稱"), SkinState::Focused,
                           SkinState::Normal, true);
    controls_.DrawEdit(dc_, R(241, 7, 121, 22), E("edit"), Ansi(u8"統一"), SkinState::Normal);
    controls_.DrawEdit(dc_, R(370, 8, 44, 20), E("edit"), "2", SkinState::Normal);
    const SkinElement& spin = E("spinbutton");
    // The two halves are 10 high each, matching the 20 of the edit, and start at 414, where the
    // edit ends (370 + 44).
    controls_.DrawSpinButton(dc_, R(414, 8, 16, 10), spin, true, SkinState::Normal);
    controls_.DrawSpinButton(dc_, R(414, 18, 16, 10), spin, false, SkinState::Hot);

    // The grid drawn next is inset by one pixel on each side, so this fill remains visible as its
    // border.
    painter_.Fill(dc_, R(0, 37, 185, 274), painter_.Color(E("grid"), "LineColor", 0));
    Grid(R(1, 38, 183, 272), false, 13, 2, false);
    controls_.DrawPanel(dc_, R(185, 37, 403, 274), E("panel"));
    Grid(R(186, 38, 382, 253), true, 12, 3, true);
    const SkinElement& vbar = E("vscrollbar");
    // The bars share their edges with the grid: it ends at 568, where the vertical bar starts, and
    // at 291, where the horizontal bar starts and runs on to 587 beneath both.
    controls_.DrawScrollBar(dc_, vbar, SkinScrollBarLayout::Compute(vbar, R(568, 38, 19, 253), 0, 99, 12, 20), {});
    const SkinElement& both = E("bothhscrollbar");
    controls_.DrawScrollBar(dc_, both, SkinScrollBarLayout::Compute(both, R(186, 291, 401, 20), 0, 59, 30, 0), {});

    // Button bar.
    Origin(x + layout.client.left, y + layout.client.top);
    controls_.DrawPanel(dc_, R(0, 368, 592, 41), E("panel"));
    controls_.DrawButton(dc_, R(208, 376, 75, 25), E("button"), Ansi(u8"確定"), SkinState::Focused);
    controls_.DrawButton(dc_, R(304, 376, 75, 25), E("button"), Ansi(u8"取消"), SkinState::Hot);
    // The origin belongs to the device context and outlasts this method, so it is put back for
    // whoever draws next.
    Origin(0, 0);
}

// Draws rows of controls from top to bottom at fixed positions, with left or top as a running
// offset. Changing the height of one row means moving those below it.
void ReviewSheet::DrawStates(int x, int y) {
    Origin(x, y);
    const SkinState five[] = {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled, SkinState::Focused};
    controls_.DrawPanel(dc_, R(0, 0, 400, 212), E("panel"));
    int left = 8;
    for (SkinState s : five) {
        controls_.DrawButton(dc_, R(left, 8, 70, 25), E("button"), Ansi(u8"查詢"), s);
        // Buttons 70 wide at steps of 78 leave gaps of 8, and the fifth ends at 390, inside the
        // panel of 400.
        left += 78;
    }
    left = 8;
    for (SkinState s : {SkinState::Normal, SkinState::Hot, SkinState::Down, SkinState::Disabled}) {
        controls_.DrawMenuButton(dc_, R(left, 40, 90, 25), E("toolmenubutton"), Ansi(u8"加上條件"), s);
        left += 97;
    }
    const SkinElement& combo = E("combobox");
    // A combo box has separate states for its frame and its button, so these are pairs; the third
    // shows a focused frame with the button held down.
    const std::pair<SkinState, SkinState> comboStates[] = {{SkinState::Normal, SkinState::Normal},
                                                           {SkinState::Hot, SkinState::Hot},
                                                           {SkinState::Focused, SkinState::Down},
                                                           {SkinState::Disabled, SkinState::Normal}};
    left = 8;
    for (auto [frameState, buttonState] : comboStates) {
        controls_.DrawComboBox(dc_, R(left, 74, 90, 20), combo, "Not Like", frameState, buttonState, false);
        left += 97;
    }
    left = 8;
    for (SkinState s : {SkinState::Normal, SkinState::Hot, SkinState::Focused, SkinState::Disabled}) {
        controls_.DrawEdit(dc_, R(left, 102, 90, 20), E("edit"), Ansi(u8"條件值"), s);
        left += 97;
    }
    left = 8;
    for (const char* name : {"checkbox", "radiobutton"}) {
        for (bool checked : {false, true}) {
            for (SkinState s : {SkinState::Normal, SkinState::Hot, SkinState::Disabled}) {
                // The boxes advance by 22 although their rectangles are 30 wide; the empty label
                // is what makes the overlap possible.
                controls_.DrawCheckBox(dc_, R(left, 130, 30, 16), E(name), "", s, checked);
                left += 22;
            }
        }
        // Six boxes and this gap advance by 6 * 22 + 12 = 144, so the labelled box after the loop
        // starts at 296.
        left += 12;
    }
    controls_.DrawCheckBox(dc_, R(left, 130, 100, 16), E("checkbox"), Ansi(u8"含停售"), SkinState::Normal, true);

    const SkinElement& tab = E("tab");
    controls_.DrawTabStrip(dc_, R(8, 156, 384, 20), tab);
    controls_.DrawTabClient(dc_, R(8, 176, 384, 28), tab);
    left = 10;
    for (SkinState s : {SkinState::Normal, SkinState::Hot, SkinState::Active, SkinState::Disabled}) {
        // Each tab carries the name of its state as its text. As in the dialog, the tabs reach one
        // row into the client frame and are drawn after it.
        controls_.DrawTab(dc_, R(left, 157, 80, 20), tab, SkinStateName(s), s);
        left += 82;
    }

    // Scroll bars: thumb normal, hot, pressed; an arrow hot and pressed; disabled.
    const SkinElement& vbar = E("vscrollbar");
    const SkinElement& hbar = E("hscrollbar");
    left = 0;
    const SkinScrollBarStates barStates[] = {
        {true, SkinState::Normal, SkinState::Normal, SkinState::Normal},
        {true, SkinState::Hot, SkinState::Normal, SkinState::Hot},
        {true, SkinState::Normal, SkinState::Down, SkinState::Down},
        {false, SkinState::Normal, SkinState::Normal, SkinState::Normal}};
    for (const auto& s : barStates) {
        // The bars step by 26, so the fourth ends at 97 and stays clear of the horizontal ones at
        // 110.
        controls_.DrawScrollBar(dc_, vbar, SkinScrollBarLayout::Compute(vbar, R(left, 222, 19, 150), 0, 99, 25, 30), s);
        left += 26;
    }
    int top = 222;
    for (const auto& s : barStates) {
        // After four steps of 26, top is 326, and the bar with the corner goes there.
        controls_.DrawScrollBar(dc_, hbar, SkinScrollBarLayout::Compute(hbar, R(110, top, 280, 20), 0, 99, 25, 60), s);
        top += 26;
    }
    const SkinElement& both = E("bothhscrollbar");
    controls_.DrawScrollBar(dc_, both, SkinScrollBarLayout::Compute(both, R(110, top, 280, 20), 0, 99, 25, 0), {});

    // The condition menu, dropped from its button, and a chooser's list.
    const int menuHeight = 3 * controls_.MenuItemHeight(false) + controls_.MenuItemHeight(true) + 2 * 24 + 4;
    controls_.DrawPopupFrame(dc_, R(0, 390, 150, menuHeight));
    top = 392;
    const std::pair<const char*, SkinState> items[] = {{"WHERE", SkinState::Hot}, {"AND", SkinState::Normal}, {"OR", SkinState::Normal}};
    for (auto [text, s] : items) {
        controls_.DrawMenuItem(dc_, R(2, top, 146, 24), text, s, false, false);
        top += controls_.MenuItemHeight(false);
    }
    controls_.DrawMenuSeparator(dc_, R(2, top, 146, 7));
    top += controls_.MenuItemHeight(true);
    controls_.DrawMenuItem(dc_, R(2, top, 146, 24), Ansi(u8"已勾選"), SkinState::Normal, true, false);
    controls_.DrawMenuItem(dc_, R(2, top + 24, 146, 24), Ansi(u8"停用"), SkinState::Disabled, false, true);

    const SkinElement& list = E("listbox");
    controls_.DrawComboBox(dc_, R(170, 390, 120, 20), combo, "=", SkinState::Focused, SkinState::Down, true);
    // The list starts at 410, right under the combo box (390 + 20). Its height is five rows of 20
    // and one pixel of frame at top and bottom, which is why the items start at 171, 411.
    controls_.DrawListFrame(dc_, R(170, 410, 120, 2 + 5 * 20), list);
    const char* ops[] = {"=", ">", "<", ">=", "<="};
    for (int i = 0; i < 5; ++i) {
        // The first entry is active to agree with the "=" shown in the combo box, and the third is
        // hot.
        controls_.DrawListItem(dc_, R(171, 411 + i * 20, 118, 20), list, ops[i],
                               i == 0 ? SkinState::Active : i == 2 ? SkinState::Hot : SkinState::Normal);
    }
    const std::string hint = Ansi(u8"依商品名稱查詢");
    // The hint is measured before it is drawn, so its box fits the text in the skin's font.
    const SIZE hintSize = controls_.HintSize(dc_, hint);
    controls_.DrawHint(dc_, R(300, 392, hintSize.cx, hintSize.cy), hint);

    const SkinElement& grid = E("grid");
    // The grids in the dialog use the current-row marker or none, so the editing and inserting
    // markers are drawn here, as is a pressed title.
    controls_.DrawGridIndicator(dc_, R(300, 430, 12, 20), grid, SkinRowMarker::Editing);
    controls_.DrawGridIndicator(dc_, R(300, 450, 12, 20), grid, SkinRowMarker::Inserting);
    controls_.DrawGridTitle(dc_, R(312, 430, 80, 20), grid, Ansi(u8"按下"), SkinState::Down, DT_CENTER);
    controls_.DrawGridCell(dc_, R(312, 450, 80, 20), grid, "12.50", SkinCellState::Normal, DT_RIGHT);

    // An inactive window.
    SkinFramePainter frame(painter_);
    // The window starts below the menu and list and, at 110 high, ends at y + 666; with y at 12
    // that is 678 of the canvas's 700 rows.
    Origin(x, y + 556);
    const SkinFrameLayout small = frame.Layout(SIZE{400, 110});
    SkinFrameState inactive;
    inactive.active = false;
    inactive.maximized = true;
    frame.Draw(dc_, small, Ansi(u8"商品查詢 (未啟用)"), inactive);
    // The layout's rectangles are relative to the window's corner, where the origin now is, so
    // they can be used as they stand.
    painter_.Fill(dc_, small.client, painter_.Color(E("FORMINFO"), "ClientColor", 0));
    controls_.DrawPanel(dc_, RECT{small.client.left, small.client.bottom - 41, small.client.right, small.client.bottom}, E("panel"));
    Origin(0, 0);
}

}  // namespace

// The checks here are that nothing throws and that the bitmap can be saved; how the controls look
// is left to whoever opens the picture.
TEST(SkinReview, EveryElementInEveryStateIsDrawnForReview) {
    TestCanvas canvas(1060, 700, RGB(196, 202, 208));
    ReviewSheet sheet(canvas);
    // The dialog is 598 wide and ends at 610, and the states start at 640 and end at 1040, so the
    // halves stay apart within the 1060 columns.
    sheet.DrawDialog(12, 12);
    sheet.DrawStates(640, 12);
    EXPECT_TRUE(canvas.SaveBmp(VANDREL_SKIN_REVIEW)) << VANDREL_SKIN_REVIEW;
}
