// Data grids and their skinned scroll bars, read from a definition, over client data sets
// filled with SetData.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/CustomClientDataSet.h"
#include "data/DataClasses.h"
#include "data/DataPacket.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "framework/Screen.h"
#include "server/packet/PacketWriter.h"
#include "skin/DBGrid.h"
#include "skin/GridClasses.h"
#include "skin/SkinClasses.h"
#include "data/Field.h"
#include "framework/Edit.h"
#include "skin/SkinGridInplaceEdit.h"
#include "skin/SkinScrollBar.h"
#include "skin/TbsSkinData.h"
#include "tests/support/TimerScript.h"
#include "skin/TbsSkinDBGrid.h"
#include "tests/support/FrameworkEnvironment.h"

namespace {

// All three grids share one data set, so a key or click in one moves the current record that the
// others show. Chosen lists its two columns in the reverse of the packet's order and has no skin.
// Every lists none, so it shows all the fields, and it is linked to both skinned bars. Groups
// leaves titles and editing out of its options and is read-only, which makes it the plain
// counterpart in most tests.
const char* const kDefinition = R"(object GridForm: TForm
  Left = 0
  Top = 0
  ClientWidth = 600
  ClientHeight = 400
  object Products: TClientDataSet
  end
  object DataSource1: TDataSource
    DataSet = Products
  end
  object bsSkinData1: TbsSkinData
    CompressedStoredSkin = bsCompressedStoredSkin1
  end
  object bsCompressedStoredSkin1: TbsCompressedStoredSkin
  end
  object Chosen: TbsSkinDBGrid
    Left = 0
    Top = 0
    Width = 300
    Height = 150
    DataSource = DataSource1
    Columns = <
      item
        FieldName = 'PROD_NAME'
      end
      item
        FieldName = 'PROD_ID'
      end>
  end
  object Every: TbsSkinDBGrid
    Left = 0
    Top = 160
    Width = 500
    Height = 150
    DataSource = DataSource1
    SkinData = bsSkinData1
    HScrollBar = HBar
    VScrollBar = VBar
  end
  object HBar: TbsSkinScrollBar
    Left = 0
    Top = 310
    Width = 500
    Height = 19
    SkinData = bsSkinData1
    SkinDataName = 'hscrollbar'
  end
  object VBar: TbsSkinScrollBar
    Left = 500
    Top = 160
    Width = 19
    Height = 150
    Kind = sbVertical
    SkinData = bsSkinData1
    SkinDataName = 'vscrollbar'
  end
  object Groups: TDBGrid
    Left = 330
    Top = 0
    Width = 200
    Height = 150
    DataSource = DataSource1
    Options = [dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    ReadOnly = True
  end
end
)";

class GridForm : public TForm {
public:
    GridForm() : TForm(nullptr) {
        // The class lists come first because ReadDefinition is given them to find the classes that
        // the definition names.
        lists_ = {&FrameworkComponentClasses(), &DataComponentClasses(), &SkinComponentClasses(),
                  &GridComponentClasses()};
        ReadDefinition(kDefinition, lists_);
    }
    // The result is null both when no component has the name and when it has another type. SetUp
    // doesn't check for this, so a renamed component in the definition shows up as a null pointer
    // in the tests.
    template <typename T>
    T* Get(const char* name) {
        return dynamic_cast<T*>(FindComponent(name));
    }

private:
    std::vector<const ComponentClassList*> lists_;
};

PacketColumn Column(const char* name, FieldType type, int size, const char* label = "") {
    PacketColumn c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.displayLabel = label;
    return c;
}

// PROD_ID labelled "Product", PROD_NAME without a label, QTY; `rows` rows.
std::vector<uint8_t> Products(int rows, int extraColumns = 0) {
    // The order of the columns here is the order in which each row below must add its values, text
    // or integer to match the type.
    std::vector<PacketColumn> columns = {Column("PROD_ID", FieldType::String, 10, "Product"),
                                         Column("PROD_NAME", FieldType::String, 20), Column("QTY", FieldType::Integer, 0)};
    for (int i = 0; i < extraColumns; ++i) {
        // The extra columns are named EXTRA0, EXTRA1 and so on. Ten of them are enough to make the
        // content wider than the grid called Every.
        columns.push_back(Column("", FieldType::String, 20));
        columns.back().name = "EXTRA" + std::to_string(i);
    }
    PacketWriter writer(columns);
    // Row numbers start at 0 while RecNo starts at 1, so the record with RecNo 2 holds "P1", "Name
    // 1" and 1. Tests that compare texts depend on this shift.
    for (int r = 0; r < rows; ++r) {
        writer.BeginRow();
        writer.AddText("P" + std::to_string(r));
        writer.AddText("Name " + std::to_string(r));
        writer.AddInteger(r);
        for (int i = 0; i < extraColumns; ++i) writer.AddText("x");
    }
    return writer.Finish();
}

// Each test gets a fresh fixture and so a fresh form, which means options, column widths and data
// changed by one test don't reach the next. Only the form is owned here; the other pointers refer
// to components found in it.
class Grids : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<GridForm>();
        products = form->Get<TCustomClientDataSet>("Products");
        chosen = form->Get<TbsSkinDBGrid>("Chosen");
        every = form->Get<TbsSkinDBGrid>("Every");
        groups = form->Get<TDBGrid>("Groups");
        hbar = form->Get<TbsSkinScrollBar>("HBar");
        vbar = form->Get<TbsSkinScrollBar>("VBar");
        // The form is shown before a test loads any data, so the grids and bars have to react to
        // SetData while they are already on screen.
        form->Show();
    }
    std::vector<std::string> Titles(const TCustomSkinGrid& grid) {
        std::vector<std::string> titles;
        for (int c = 0; c < static_cast<int>(grid.Columns().size()); ++c) titles.push_back(grid.ColumnTitle(c));
        return titles;
    }

    std::unique_ptr<GridForm> form;
    TCustomClientDataSet* products = nullptr;
    TbsSkinDBGrid *chosen = nullptr, *every = nullptr;
    TDBGrid* groups = nullptr;
    TbsSkinScrollBar *hbar = nullptr, *vbar = nullptr;
};

// Chosen starts with PROD_NAME, which has no label and falls back on its field name, while PROD_ID
// shows its label "Product". Every follows the packet's order instead.
TEST_F(Grids, TitlesAreDisplayLabelsOrFieldNames) {
    products->SetData(Products(3));
    EXPECT_EQ(Titles(*chosen), (std::vector<std::string>{"PROD_NAME", "Product"}));
    EXPECT_EQ(Titles(*every), (std::vector<std::string>{"Product", "PROD_NAME", "QTY"}));
}

// RecordAt takes a height in pixels and gives a record index from 0, or -1 over the title row. One
// row height down is therefore record 1 in Groups but record 0 in Every.
TEST_F(Grids, WithoutTitlesTheFirstRowIsAtTheTop) {
    products->SetData(Products(3));
    EXPECT_EQ(groups->TitleHeight(), 0);
    EXPECT_EQ(groups->RecordAt(0), 0);
    EXPECT_EQ(groups->RecordAt(TCustomSkinGrid::DefaultRowHeight), 1);
    EXPECT_EQ(every->RecordAt(0), -1);
    EXPECT_EQ(every->RecordAt(TCustomSkinGrid::DefaultRowHeight), 0);
    EXPECT_TRUE(groups->ReadOnly());
}

TEST_F(Grids, KeysMoveTheCurrentRowAndKeepItInView) {
    products->SetData(Products(50));
    int page = every->VisibleRowCount();
    ASSERT_GT(page, 1);
    // The cases form one walk, each starting where the one before ended: 1, 2, 3, 2, a page down
    // to 2 + page, the last row 50, a page up to 50 - page, then 1. The final Up has nowhere to go
    // and stays at 1.
    struct Case { WORD key; int recNo; } cases[] = {
        {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_UP, 2}, {VK_NEXT, 2 + page}, {VK_END, 50}, {VK_PRIOR, 50 - page},
        {VK_HOME, 1}, {VK_UP, 1},
    };
    for (const Case& c : cases) {
        every->Perform(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(products->RecNo(), c.recNo) << "key " << c.key;
        // RecNo counts from 1 and TopRow from 0, so one is taken off before they are compared. The
        // row is in view when it lies in the range from TopRow up to but not including TopRow +
        // page.
        int current = products->RecNo() - 1;
        EXPECT_GE(current, every->TopRow());
        EXPECT_LT(current, every->TopRow() + page);
    }
}

TEST_F(Grids, AClickAndTheWheelMoveTheCurrentRow) {
    products->SetData(Products(50));
    int rowHeight = TCustomSkinGrid::DefaultRowHeight;
    every->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, rowHeight * 3 + 5));
    every->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, rowHeight * 3 + 5));
    EXPECT_EQ(products->RecNo(), 3);  // the title row comes first
    groups->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
    groups->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
    EXPECT_EQ(products->RecNo(), 1);
    every->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(products->RecNo(), 3);
}

TEST_F(Grids, BarsShowOnlyWhileTheContentOverflows) {
    // The four loads go through neither bar, the vertical one, both, and the horizontal one.
    // Reloading the same data set checks that bars also disappear again. The horizontal bar takes
    // another skin name while both are shown and must return to its first one when the vertical
    // bar goes.
    products->SetData(Products(2));
    EXPECT_FALSE(vbar->Visible());
    EXPECT_FALSE(hbar->Visible());
    products->SetData(Products(100));
    EXPECT_TRUE(vbar->Visible());
    EXPECT_FALSE(hbar->Visible());
    EXPECT_EQ(hbar->SkinDataName(), "hscrollbar");
    products->SetData(Products(100, 10));
    EXPECT_TRUE(vbar->Visible());
    EXPECT_TRUE(hbar->Visible());
    EXPECT_EQ(hbar->SkinDataName(), "bothhscrollbar");
    products->SetData(Products(2, 10));
    EXPECT_FALSE(vbar->Visible());
    EXPECT_TRUE(hbar->Visible());
    EXPECT_EQ(hbar->SkinDataName(), "hscrollbar");
}

TEST_F(Grids, MovingTheVerticalBarMovesTheCurrentRowIntoView) {
    products->SetData(Products(100));
    ASSERT_TRUE(vbar->Visible());
    // The bar's position is the index of the top row, counted from 0. The current record was the
    // first, which is now above the view, so it moves to the new top row: index 40, RecNo 41.
    vbar->SetPosition(40);
    EXPECT_EQ(every->TopRow(), 40);
    EXPECT_EQ(products->RecNo(), 41);
}

// Runs `action` with Ctrl held down as far as the thread's key state goes.
template <typename F>
void WithControl(F action) {
    // The whole key table is read first so that only the Ctrl entry changes when it is written
    // back. The high bit, 0x80, marks a key as down. The action must handle its key before it
    // returns, as Perform does; a posted message would find Ctrl up again.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    action();
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
}

TEST_F(Grids, CtrlDeleteAsksFirstAndAReadOnlyGridDeletesNothing) {
    products->SetData(Products(5));
    // No answer is scripted here, because a read-only grid must not even ask. A box opened at this
    // point would wait for a reply that nobody gives.
    WithControl([&] { groups->Perform(WM_KEYDOWN, VK_DELETE, 0); });
    EXPECT_EQ(products->RecordCount(), 5);
    // Cancel comes first and leaves all 5 records, so the "ok" case starts from the same count and
    // ends at 4.
    struct Case { const char* answer; int recordsLeft; } cases[] = {{"cancel", 5}, {"ok", 4}};
    for (const Case& c : cases) {
        bool ok = std::string(c.answer) == "ok";
        // The script must exist before the key is sent, since the confirmation box keeps Perform
        // from returning until it is answered. The reply is posted to whichever window is active
        // then, which lets the callback finish before the box handles it.
        TimerScript answer({[ok] {
            HWND box = ::GetActiveWindow();
            ::PostMessageA(box, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        }});
        WithControl([&] { every->Perform(WM_KEYDOWN, VK_DELETE, 0); });
        EXPECT_EQ(products->RecordCount(), c.recordsLeft) << c.answer;
    }
}

TEST_F(Grids, F2EditsTheCellAndEnterPostsIt) {
    products->SetData(Products(3));
    // The current cell is in the first column of Chosen, PROD_NAME, so the editor opens with the
    // first record's name.
    chosen->Perform(WM_KEYDOWN, VK_F2, 0);
    ASSERT_TRUE(chosen->EditorMode());
    EXPECT_EQ(chosen->InplaceEditor()->Text(), "Name 0");
    chosen->InplaceEditor()->SetText("Renamed");
    chosen->InplaceEditor()->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(chosen->EditorMode());
    // Enter has to do more than close the editor: the data set must be back in browse state, which
    // shows that the record itself was posted.
    EXPECT_EQ(products->State(), TDataSetState::dsBrowse);
    // DisplayTextAt takes a record index from 0 and the field's index in the data set. That
    // differs from the grid's column number, as PROD_NAME is column 0 in Chosen but the second
    // field.
    EXPECT_EQ(products->DisplayTextAt(0, products->FieldByName("PROD_NAME")->Index()), "Renamed");

    chosen->Perform(WM_KEYDOWN, VK_F2, 0);
    chosen->InplaceEditor()->SetText("Dropped");
    chosen->InplaceEditor()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(products->DisplayTextAt(0, products->FieldByName("PROD_NAME")->Index()), "Renamed");
}

TEST_F(Grids, AReadOnlyGridRefusesToEdit) {
    products->SetData(Products(3));
    groups->Perform(WM_KEYDOWN, VK_F2, 0);
    EXPECT_FALSE(groups->EditorMode());
    EXPECT_EQ(products->State(), TDataSetState::dsBrowse);
}

// Windows keeps the scroll bar bits of a window's style in step with showing and hiding its
// standard bars, so the style tells whether one is present.
bool HasOwnBar(TCustomSkinGrid& grid, DWORD style) { return (::GetWindowLongA(grid.Handle(), GWL_STYLE) & style) != 0; }

TEST_F(Grids, APlainGridUsesItsOwnBarsWhileTheContentOverflows) {
    products->SetData(Products(3));
    EXPECT_FALSE(HasOwnBar(*groups, WS_VSCROLL));
    products->SetData(Products(50));
    EXPECT_TRUE(HasOwnBar(*groups, WS_VSCROLL));
    EXPECT_FALSE(HasOwnBar(*every, WS_VSCROLL));  // its linked skinned bar takes the place
    // Scrolling a plain grid moves the current record and not just the view: one line down goes
    // from record 1 to 2, and the bottom goes to record 50.
    groups->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(products->RecNo(), 2);
    groups->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(products->RecNo(), 50);
}

// The window's own bars are set only when their figures change: they must still follow every
// change, back and forth.
TEST_F(Grids, APlainGridsOwnBarFollowsTheRowsBothWays) {
    // Each count comes round twice, so figures that were set once, replaced and then needed again
    // must be applied again. A stale comparison would leave the bar in the wrong state on the
    // second pass.
    for (int rows : {50, 3, 50, 3}) {
        products->SetData(Products(rows));
        EXPECT_EQ(HasOwnBar(*groups, WS_VSCROLL), rows > 3) << rows << " rows";
    }
    products->SetData(Products(50));
    groups->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    // The bar's position follows the top row, not the current record. At the bottom the record is
    // 50, but the position is the index of the first row in view.
    EXPECT_EQ(::GetScrollPos(groups->Handle(), SB_VERT), groups->TopRow());
    groups->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(::GetScrollPos(groups->Handle(), SB_VERT), 0);
}

// Asking for the update rectangle doesn't validate it, so a pending paint stays pending and the
// question can be repeated.
bool WaitsForPaint(TWinControl& control) { return ::GetUpdateRect(control.Handle(), nullptr, FALSE) != FALSE; }

// A grid sets its bars again after every move of its rows; a bar whose figures stay the same
// is not drawn again (each paint of a skinned bar costs blits and round trips under Wine).
TEST_F(Grids, ASkinnedBarIsRepaintedOnlyWhenItsFiguresChange) {
    products->SetData(Products(100));
    ASSERT_TRUE(vbar->Visible());
    ::RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The redraw above carries out paints that are already waiting and asks for no new ones.
    // Without this clean start, a paint left over from loading the data would look like one caused
    // by the key.
    ASSERT_FALSE(WaitsForPaint(*vbar));
    every->Perform(WM_KEYDOWN, VK_DOWN, 0);  // the second row: the top row stays
    EXPECT_FALSE(WaitsForPaint(*vbar));
    EXPECT_FALSE(WaitsForPaint(*hbar));
    every->Perform(WM_KEYDOWN, VK_END, 0);  // the last row: the top row moves
    EXPECT_TRUE(WaitsForPaint(*vbar));
    EXPECT_EQ(vbar->Position(), every->TopRow());
}

// This empties the queue without waiting for more, so work that a grid has posted to itself is
// done by the time it returns.
void DispatchWaitingMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// A new query closes the data set and opens it again at once: the bars stay as they are (hiding
// them would realign and repaint the grid twice) and are brought up to date when the queue comes
// round, by when a data set that stayed closed hides them.
TEST_F(Grids, ADataSetClosedAndOpenedAgainLeavesTheBarsInPlace) {
    products->SetData(Products(100));
    ASSERT_TRUE(vbar->Visible());
    // Nothing is dispatched between this close and the open below, so the delayed update finds the
    // data set open again. In the second half the queue runs while it is closed, which hides the
    // bar, and reopening shows it at once without another round.
    products->Close();
    EXPECT_TRUE(vbar->Visible()) << "hidden at the close";
    products->Open();
    EXPECT_TRUE(vbar->Visible());
    DispatchWaitingMessages();
    EXPECT_TRUE(vbar->Visible());

    products->Close();
    DispatchWaitingMessages();
    EXPECT_FALSE(vbar->Visible()) << "a closed data set shows no bar once the queue has come round";
    products->Open();
    EXPECT_TRUE(vbar->Visible());
}

// A closed data set frees the fields it made for its packet's columns; the grid keeps their
// titles and widths, never the fields. Here the bars are brought up to date (which measures
// every column) and the grid painted while the data set is closed.
TEST_F(Grids, AClosedDataSetsGridShowsTheLastTitlesWithoutItsFreedFields) {
    products->SetData(Products(100));
    // The titles and the width are taken while the fields still exist, to be compared with what
    // the grid answers after the close.
    const std::vector<std::string> titles = Titles(*every);
    const int width = every->ColumnWidth(0);
    products->Close();
    DispatchWaitingMessages();
    ::RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(Titles(*every), titles);
    EXPECT_EQ(every->ColumnWidth(0), width);
    for (const SkinGridColumn& c : every->Columns()) EXPECT_EQ(c.field, nullptr) << c.fieldName;
}

// Reports how long painting takes over a million rows; the figure is for reading, not a limit.
TEST_F(Grids, AMillionRowsPaintOnlyTheRowsInView) {
    // Without a painter the skinned grid would not draw its skin, and the time printed below would
    // say nothing about skinned painting.
    ASSERT_NE(every->SkinData()->Painter(), nullptr);
    products->SetData(Products(1000000));
    products->Last();
    auto start = std::chrono::steady_clock::now();
    // Both pointers are cast to the shared base because the list needs a single element type.
    // RDW_UPDATENOW makes each paint finish inside the call, and so inside the measured time.
    for (TCustomSkinGrid* grid : {static_cast<TCustomSkinGrid*>(every), static_cast<TCustomSkinGrid*>(groups)})
        ::RedrawWindow(grid->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("painting two grids over 1,000,000 rows: %.1f ms\n", ms);
    EXPECT_EQ(every->TopRow(), 1000000 - every->VisibleRowCount());
}

// Presses and releases the left button at `from` in the title row, dragging to `to`.
void DragTitle(TCustomSkinGrid& grid, int from, int to) {
    grid.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 5));
    // The stop halfway makes the drag arrive in two steps, so a grid that added the whole distance
    // at every move would end up too wide.
    grid.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from + to) / 2, 5));
    grid.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 5));
    grid.Perform(WM_LBUTTONUP, 0, MAKELPARAM(to, 5));
}

// The sum starts after the indicator and includes the given column. It gives a window position
// only while the grid is not scrolled sideways.
int RightEdge(const TCustomSkinGrid& grid, int column) {
    int x = grid.IndicatorWidth();
    for (int c = 0; c <= column; ++c) x += grid.ColumnWidth(c);
    return x;
}

TEST_F(Grids, DraggingATitleEdgeResizesTheColumnAndTheBarFollows) {
    products->SetData(Products(3));
    ASSERT_EQ(every->ResizeEdgeAt(RightEdge(*every, 0), 5), 0);
    const int start = every->ColumnWidth(0);
    // The cases build on each other: 30 wider, 30 back to the start, down to the minimum, then 60
    // above it. The width changes by the distance dragged, not to the pointer's position, so
    // gripping the edge 2 pixels off leaves no 2 pixel error.
    struct Case { int grip, drag, width; } cases[] = {
        {0, 30, start + 30},     // on the edge
        {-2, -30, start},        // just inside the column
        {2, -1000, TCustomSkinGrid::MinColumnWidth},
        {0, 60, TCustomSkinGrid::MinColumnWidth + 60},
    };
    for (const Case& c : cases) {
        int edge = RightEdge(*every, 0) + c.grip;
        DragTitle(*every, edge, edge + c.drag);
        EXPECT_EQ(every->ColumnWidth(0), c.width) << c.grip << " " << c.drag;
    }
    // A capture still held after the button is released would keep sending mouse input to the
    // grid.
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_FALSE(hbar->Visible());
    int edge = RightEdge(*every, 1);
    // Widening the second column by the grid's full width must overflow it. The way back starts at
    // a point outside the window, which works because Perform passes the coordinates straight to
    // the grid.
    DragTitle(*every, edge, edge + every->Width());
    EXPECT_TRUE(hbar->Visible());
    DragTitle(*every, edge + every->Width(), edge);
    EXPECT_FALSE(hbar->Visible());

    // Away from an edge, below the titles, or without titles a drag resizes nothing.
    const int middle = every->IndicatorWidth() + every->ColumnWidth(0) / 2;
    DragTitle(*every, middle, middle + 40);
    EXPECT_EQ(every->ColumnWidth(0), TCustomSkinGrid::MinColumnWidth + 60);
    EXPECT_EQ(every->ResizeEdgeAt(RightEdge(*every, 0), TCustomSkinGrid::DefaultRowHeight + 5), -1);
    const int plain = groups->ColumnWidth(0);
    DragTitle(*groups, RightEdge(*groups, 0), RightEdge(*groups, 0) + 40);
    EXPECT_EQ(groups->ColumnWidth(0), plain);
}

TEST_F(Grids, TheCursorOverATitleEdgeIsTheSizingOne) {
    products->SetData(Products(3));
    POINT edge{RightEdge(*every, 0), 5};
    ::ClientToScreen(every->Handle(), &edge);
    // WM_SETCURSOR carries no coordinates, so the real pointer has to stand on the edge. Where the
    // display doesn't move it, the test is skipped rather than failed.
    ASSERT_TRUE(::SetCursorPos(edge.x, edge.y));
    POINT at{};
    ::GetCursorPos(&at);
    if (at.x != edge.x || at.y != edge.y) GTEST_SKIP() << "the display does not move the cursor";
    HCURSOR sizing = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE));
    EXPECT_TRUE(every->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(every->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), sizing);
}

// The count steps down from below the title one row height at a time until RecordAt gives a
// negative index. It includes a new row that is not posted yet, which RecordCount leaves out.
int RowCountShown(const TCustomSkinGrid& grid) {
    int rows = 0;
    while (grid.RecordAt(grid.TitleHeight() + rows * grid.RowHeight()) >= 0) ++rows;
    return rows;
}

// Insert on the second row, optionally typed into through the editor.
void InsertOnSecondRow(TCustomSkinGrid& grid, const std::string& typed) {
    grid.SetFocus();
    grid.Perform(WM_KEYDOWN, VK_DOWN, 0);
    grid.Perform(WM_KEYDOWN, VK_INSERT, 0);
    if (typed.empty()) return;
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(grid.StartEdit());
    grid.InplaceEditor()->SetText(typed);
}

TEST_F(Grids, ANewRowLeftUnchangedIsDroppedWhenTheFocusLeaves) {
    // Starting from 3 records, an untouched row is dropped and leaves 3, while a typed one is
    // posted and makes 4. With the option off the insert stays open, and the unposted row is not
    // counted, so the count is 3 again.
    struct Case { const char* typed; bool cancelOnExit; int records; TDataSetState after; } cases[] = {
        {"", true, 3, TDataSetState::dsBrowse},
        {"New", true, 4, TDataSetState::dsBrowse},    // leaving from the editor keeps a changed row
        {"", false, 3, TDataSetState::dsInsert},
    };
    for (const Case& c : cases) {
        products->SetData(Products(3));
        chosen->SetOption(TDBGridOption::dgCancelOnExit, c.cancelOnExit);
        InsertOnSecondRow(*chosen, c.typed);
        ASSERT_EQ(products->State(), TDataSetState::dsInsert) << c.typed;
        EXPECT_EQ(RowCountShown(*chosen), 4);
        every->SetFocus();
        EXPECT_EQ(products->State(), c.after) << c.typed;
        EXPECT_EQ(products->RecordCount(), c.records) << c.typed;
        if (c.after == TDataSetState::dsBrowse) EXPECT_EQ(RowCountShown(*chosen), c.records);
        // The last case ends while still inserting, so the row is cancelled here.
        products->Cancel();
    }
}

TEST_F(Grids, MovingOffANewRowPostsItIfChangedAndDropsItIfNot) {
    // The new row stands at position 2. Once posted, Down leads to 3 and Up to 1. Once dropped,
    // "Name 1" moves back into position 2, so Down lands there and not on 3, while Up still gives
    // 1.
    struct Case { const char* typed; WORD key; int records; int recNo; const char* secondName; } cases[] = {
        {"New", VK_DOWN, 4, 3, "New"},
        {"New", VK_UP, 4, 1, "New"},
        {"", VK_DOWN, 3, 2, "Name 1"},
        {"", VK_UP, 3, 1, "Name 1"},
    };
    for (const Case& c : cases) {
        products->SetData(Products(3));
        InsertOnSecondRow(*chosen, c.typed);
        // Typing has opened the editor, which then receives the arrow keys and has to let them
        // move the grid's row. An untouched row has no editor, so the grid gets the key itself.
        if (chosen->EditorMode()) chosen->InplaceEditor()->Perform(WM_KEYDOWN, c.key, 0);
        else chosen->Perform(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(products->State(), TDataSetState::dsBrowse) << c.typed << c.key;
        EXPECT_EQ(products->RecordCount(), c.records) << c.typed << c.key;
        EXPECT_EQ(products->RecNo(), c.recNo) << c.typed << c.key;
        EXPECT_EQ(products->DisplayTextAt(1, products->FieldByName("PROD_NAME")->Index()), c.secondName);
    }
}

TEST_F(Grids, DownOnTheLastRowAppendsOneThatUpDropsAgain) {
    products->SetData(Products(3));
    chosen->SetFocus();
    chosen->Perform(WM_KEYDOWN, VK_END, 0);
    chosen->Perform(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(products->State(), TDataSetState::dsInsert);
    EXPECT_EQ(RowCountShown(*chosen), 4);
    chosen->Perform(WM_KEYDOWN, VK_DOWN, 0);  // an unchanged new row is the end
    EXPECT_EQ(products->State(), TDataSetState::dsInsert);
    chosen->Perform(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(products->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(products->RecordCount(), 3);
    // Dropping the appended row returns to the record it was appended after, the third.
    EXPECT_EQ(products->RecNo(), 3);
}

TEST_F(Grids, AGridThatCannotEditInsertsNothing) {
    // Each grid is blocked by one condition alone: Groups has editing switched on but is
    // read-only, and Chosen is writable but has editing switched off.
    struct Case { TCustomSkinGrid* grid; bool editing; } cases[] = {{groups, true}, {chosen, false}};
    for (const Case& c : cases) {
        products->SetData(Products(3));
        c.grid->SetOption(TDBGridOption::dgEditing, c.editing);
        c.grid->SetFocus();
        c.grid->Perform(WM_KEYDOWN, VK_INSERT, 0);
        // End and Down try the other way to a new row, appending after the last one, which must be
        // refused just as Insert is.
        c.grid->Perform(WM_KEYDOWN, VK_END, 0);
        c.grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(products->State(), TDataSetState::dsBrowse) << c.grid->Name();
        EXPECT_EQ(products->RecordCount(), 3) << c.grid->Name();
        EXPECT_FALSE(c.grid->CanInsert());
    }
}

}  // namespace
