// The dialog built from its real definition and shown, driven by keys and mouse messages that
// go through the thread's queue and the framework's message handling, as a user's would.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "data/DataPacket.h"
#include "data/Field.h"
#include "framework/Application.h"
#include "platform/CodePage.h"
#include "server/packet/PacketWriter.h"
#include "tests/formsearch/RecordingServerFixture.h"
#include "tests/support/ApplicationPump.h"
#include "tests/support/KeyInput.h"
#include "tests/support/ShownMenu.h"
#include "tests/support/TimerScript.h"

namespace {

// A real key press (down and up), optionally with Shift held.
void PressKey(WORD vk, bool shift = false) {
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump();
}

// A typed character, whatever the keyboard layout: the window gets it as WM_CHAR in the ANSI
// code page (two bytes for a Chinese character).
void TypeCharacter(wchar_t c) {
    INPUT inputs[2]{};
    for (int i = 0; i < 2; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wScan = c;
        inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    ::SendInput(2, inputs, sizeof(INPUT));
    Pump();
}

std::string FocusedName() {
    TWinControl* control = TWinControl::FindControl(::GetFocus());
    return control ? control->Name() : "(none)";
}

// The packet of a one-column group list.
std::vector<uint8_t> GroupPacket(const std::vector<std::string>& prefixes) {
    PacketColumn column;
    column.name = "PROD_ID";
    column.size = 10;
    PacketWriter writer({column});
    for (const std::string& prefix : prefixes) {
        writer.BeginRow();
        writer.AddText(prefix);
    }
    return writer.Finish();
}

// What a device context of a window shows in its first width x height pixels, one 32-bit pixel
// per entry, row by row.
std::vector<uint32_t> Pixels(HDC source, int width, int height) {
    HDC memory = ::CreateCompatibleDC(source);
    HBITMAP bitmap = ::CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    ::GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return pixels;
}

// The window's client area as it is on the screen, once everything has painted.
std::vector<uint32_t> Capture(HWND wnd) {
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    RECT r;
    ::GetClientRect(wnd, &r);
    HDC source = ::GetDC(wnd);
    std::vector<uint32_t> pixels = Pixels(source, r.right, r.bottom);
    ::ReleaseDC(wnd, source);
    return pixels;
}

// What a shown menu lists: owner-drawn items carry their menu item, the others their text.
std::vector<std::string> ShownMenuCaptions(HMENU menu) {
    std::vector<std::string> captions;
    for (const ShownMenuItem& item : ShownMenuItems(menu))
        captions.push_back(item.ownerDrawn ? reinterpret_cast<TMenuItem*>(item.data)->Caption() : item.text);
    return captions;
}

const std::vector<std::string> kProducts = {"A100", "A200", "B100"};

class DialogLayout : public RecordingServerFixture {
protected:
    // The dialog after its create event, with the probe answered by a few products.
    std::unique_ptr<TFormSearch> StartedDialog() {
        auto dialog = BuildDialog();
        script_.packet = ProductPacket(dialog->ClientDataSet1, kProducts);
        dialog->DoCreate();
        return dialog;
    }
    std::unique_ptr<TFormSearch> ShownDialog() {
        auto dialog = StartedDialog();
        dialog->Show();
        Pump(100);
        return dialog;
    }
};

}  // namespace

TEST_F(DialogLayout, TheOperatorChooserOffersTheEightOperatorsAndStartsAtEquals) {
    auto dialog = StartedDialog();
    TbsSkinComboBox* operators = dialog->bsSkinComboBox3;
    EXPECT_EQ(operators->Items(), (std::vector<std::string>{"=", ">", "<", ">=", "<=", "<>", "Like", "Not Like"}));
    EXPECT_EQ(operators->ItemIndex(), 0);
    EXPECT_EQ(operators->Text(), "=");
}

// A pick-only chooser ignores typing, even where a typed letter would match an entry.
TEST_F(DialogLayout, NothingCanBeTypedIntoTheChoosers) {
    auto dialog = ShownDialog();
    const wchar_t typed[] = {L'L', L'N', L'>', L'<', L'=', L'P', L'p', L' ', L'\x5546' /* 商 */};
    const WORD keys[] = {VK_BACK, VK_DELETE, VK_HOME, VK_END};
    for (TbsSkinComboBox* chooser : {dialog->bsSkinComboBox1, dialog->bsSkinComboBox2, dialog->bsSkinComboBox3}) {
        SCOPED_TRACE(chooser->Name());
        TbsSkinTabSheet* page = chooser == dialog->bsSkinComboBox1 ? dialog->bsSkinTabSheet1 : dialog->bsSkinTabSheet2;
        dialog->bsSkinPageControl1->SetActivePage(page);
        chooser->SetFocus();
        Pump();
        ASSERT_EQ(FocusedName(), chooser->Name());
        if (chooser == dialog->bsSkinComboBox2) chooser->SetItemIndex(3);  // a chosen entry, not the first
        const int index = chooser->ItemIndex();
        const std::string text = chooser->Text();
        ASSERT_FALSE(text.empty());
        for (wchar_t c : typed) {
            TypeCharacter(c);
            EXPECT_EQ(chooser->ItemIndex(), index) << "after typing U+" << std::hex << int(c);
            EXPECT_EQ(chooser->Text(), text) << "after typing U+" << std::hex << int(c);
        }
        for (WORD key : keys) {
            PressKey(key);
            EXPECT_EQ(chooser->Text(), text) << "after key " << key;
        }
        EXPECT_FALSE(chooser->DroppedDown());
    }
}

// The quick-search page: the product grid is no tab stop, and the grid after it keeps Tab for
// moving between its cells, so the bottom panel's buttons follow it only by the form's order.
TEST_F(DialogLayout, TabVisitsTheQuickSearchControlsInOrder) {
    auto dialog = ShownDialog();
    ASSERT_EQ(FocusedName(), "bsSkinComboBox1");
    std::vector<std::string> visited{FocusedName()};
    for (int i = 0; i < 4; ++i) {
        PressKey(VK_TAB);
        visited.push_back(FocusedName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"bsSkinComboBox1", "SearchEdit1", "dxSpinEdit1", "DBGrid1",
                                                 "DBGrid1"}));

    dialog->SelectNext(dialog->DBGrid1, true);
    visited = {FocusedName()};
    for (int i = 0; i < 2; ++i) {
        PressKey(VK_TAB);
        visited.push_back(FocusedName());
    }
    // Controls of the hidden page are skipped on the way round.
    EXPECT_EQ(visited, (std::vector<std::string>{"bsSkinButton1", "bsSkinButton2", "bsSkinComboBox1"}));
}

TEST_F(DialogLayout, TabVisitsTheConditionControlsInTheirTabOrder) {
    auto dialog = ShownDialog();
    dialog->bsSkinPageControl1->SetActivePage(dialog->bsSkinTabSheet2);
    dialog->bsSkinButton2->SetFocus();
    Pump();
    ASSERT_EQ(FocusedName(), "bsSkinButton2");
    std::vector<std::string> visited;
    for (int i = 0; i < 8; ++i) {
        PressKey(VK_TAB);
        visited.push_back(FocusedName());
    }
    // The value edit stands left of the query button but comes after it.
    EXPECT_EQ(visited, (std::vector<std::string>{"bsSkinComboBox2", "bsSkinComboBox3", "bsSkinButton3",
                                                 "bsSkinEdit1", "bsSkinButton4", "Memo1", "bsSkinDBGrid2",
                                                 "bsSkinDBGrid2"}));
    EXPECT_EQ(dialog->Memo1->Text(), "");  // the memo passed Tab on instead of taking it

    dialog->bsSkinEdit1->SetFocus();
    Pump();
    PressKey(VK_TAB, true);
    EXPECT_EQ(FocusedName(), "bsSkinButton3");
}

// A press anywhere on the add-condition button drops the condition menu below it; closing the
// menu springs the button back and runs nothing.
TEST_F(DialogLayout, APressOnTheMenuButtonDropsTheConditionMenu) {
    auto dialog = ShownDialog();
    dialog->bsSkinPageControl1->SetActivePage(dialog->bsSkinTabSheet2);
    Pump();
    TbsSkinMenuSpeedButton* button = dialog->bsSkinMenuSpeedButton1;
    ASSERT_EQ(button->SkinPopupMenu(), dialog->bsSkinPopupMenu1);
    std::vector<std::string> items;
    for (TMenuItem* item : dialog->bsSkinPopupMenu1->Items()) items.push_back(item->Caption());
    EXPECT_EQ(items, (std::vector<std::string>{"WHERE", "AND", "OR"}));

    const POINT presses[] = {{1, 1}, {33, 12}, {65, 23}, {2, 23}, {65, 1}};
    for (POINT at : presses) {
        SCOPED_TRACE(testing::Message() << "press at " << at.x << "," << at.y);
        HWND focusBefore = ::GetFocus();
        RECT buttonRect;
        ::GetWindowRect(button->Handle(), &buttonRect);
        bool shown = false, downWhileShown = false;
        RECT menuRect{};
        std::vector<std::string> captions;
        TimerScript script({[&] {
                                HWND menu = ShownMenuWindow();
                                if (!menu) return;
                                shown = true;
                                downWhileShown = button->Down();
                                ::GetWindowRect(menu, &menuRect);
                                HMENU hmenu = ShownMenu(menu);
                                if (hmenu) captions = ShownMenuCaptions(hmenu);
                                ::EndMenu();
                            },
                            [] { ::EndMenu(); }});  // a second chance, so a missed close cannot hang
        ::PostMessageA(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        Pump(50);
        ::PostMessageA(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        for (int i = 0; i < 20 && !script.Finished(); ++i) Pump(20);

        EXPECT_TRUE(shown);
        EXPECT_TRUE(downWhileShown);
        EXPECT_EQ(captions, (std::vector<std::string>{"WHERE", "AND", "OR"}));
        EXPECT_EQ(menuRect.left, buttonRect.left);
        EXPECT_EQ(menuRect.top, buttonRect.bottom);
        EXPECT_FALSE(button->Down());
        EXPECT_EQ(::GetFocus(), focusBefore);  // the button takes no focus
        EXPECT_EQ(dialog->Memo1->Text(), "");
    }
}

// The group grid: rows start at its top edge (no title row), and no key opens an editor or
// changes a value.
TEST_F(DialogLayout, TheGroupGridHasNoTitleRowAndRefusesEdits) {
    auto dialog = ShownDialog();
    TDBGrid* grid = dialog->DBGrid1;
    TClientDataSet* groups = dialog->ClientDataSet2;
    groups->SetData(GroupPacket({"A", "B", "C"}));
    ASSERT_TRUE(groups->Active());
    EXPECT_FALSE(grid->HasOption(TDBGridOption::dgTitles));
    groups->Last();
    ::PostMessageA(grid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 3));
    ::PostMessageA(grid->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 3));
    Pump();
    EXPECT_EQ(groups->RecordIndex(), 0);  // the top pixel row is the first record's
    ASSERT_EQ(FocusedName(), "DBGrid1");

    groups->Next();
    struct Attempt { const char* what; WORD key; wchar_t typed; };
    const Attempt attempts[] = {{"F2", VK_F2, 0}, {"Enter", VK_RETURN, 0}, {"typing", 0, L'x'},
                                {"typing a digit", 0, L'7'}, {"Space", VK_SPACE, 0}};
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        if (attempt.key) PressKey(attempt.key);
        else TypeCharacter(attempt.typed);
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(groups->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(groups->RecordIndex(), 1);
        EXPECT_EQ(groups->Fields(0)->AsString(), "B");
        EXPECT_EQ(FocusedName(), "DBGrid1");
    }
}

// The system draws the frame parts of a window that has them: the group grid's own vertical
// scroll bar, beside its client area. (A window with nothing outside its client area leaves its
// frame to nobody.)
TEST_F(DialogLayout, TheGroupGridsScrollBarIsDrawn) {
    auto dialog = ShownDialog();
    std::vector<std::string> keys;
    for (char key = 'A'; key <= 'Z'; ++key) keys.push_back(std::string(1, key));
    dialog->ClientDataSet2->SetData(GroupPacket(keys));  // more rows than the grid shows
    Pump();
    HWND grid = dialog->DBGrid1->Handle();
    SCROLLBARINFO bar{sizeof bar};
    ASSERT_TRUE(::GetScrollBarInfo(grid, OBJID_VSCROLL, &bar));
    ASSERT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    RECT window;
    ::GetWindowRect(grid, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // The whole window blacked out, then its frame and content painted again.
    HDC dc = ::GetWindowDC(grid);
    const RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::ReleaseDC(grid, dc);
    ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    dc = ::GetWindowDC(grid);
    const std::vector<uint32_t> pixels = Pixels(dc, width, height);
    ::ReleaseDC(grid, dc);
    // The bar's strip shows its arrows and thumb on its track: several colours, not one.
    std::set<uint32_t> colours;
    for (int y = bar.rcScrollBar.top - window.top; y < bar.rcScrollBar.bottom - window.top; ++y)
        for (int x = bar.rcScrollBar.left - window.left; x < bar.rcScrollBar.right - window.left; ++x)
            colours.insert(pixels[static_cast<size_t>(y) * width + x]);
    EXPECT_GE(colours.size(), 3u);
}

TEST_F(DialogLayout, TheProductGridShowsItsNineColumnsAndTheResultGridEveryField) {
    auto dialog = ShownDialog();
    dialog->ClientDataSet1->SetData(ProductPacket(dialog->ClientDataSet1, kProducts));
    TbsSkinDBGrid* products = dialog->bsSkinDBGrid1;
    ASSERT_EQ(products->Columns().size(), 9u);
    const char* const titles[] = {u8"商品編號", u8"商品名稱", u8"商品條碼", u8"商品規格", u8"商品簡稱",
                                  u8"主供應商", u8"供應商名稱", "PD_ITEMID", "PD_ITEMNAME"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(products->ColumnTitle(c), AnsiFromUtf8(titles[c])) << "column " << c;

    TbsSkinDBGrid* results = dialog->bsSkinDBGrid2;
    TClientDataSet* list = dialog->ClientDataSet1;
    ASSERT_EQ(list->FieldCount(), 59);
    ASSERT_EQ(results->Columns().size(), 59u);
    for (int c = 0; c < 59; ++c) EXPECT_EQ(results->ColumnTitle(c), list->Fields(c)->DisplayName()) << "column " << c;
    EXPECT_EQ(results->ColumnTitle(0), AnsiFromUtf8(u8"商品編號"));
    EXPECT_EQ(results->ColumnTitle(58), "PUT_ID");
}

// Each skinned grid shows its vertical bar only while the rows overflow, and follows the
// content both ways.
TEST_F(DialogLayout, TheGridsVerticalBarsShowOnlyWhileTheRowsOverflow) {
    auto dialog = ShownDialog();
    struct Bar { const char* name; TbsSkinScrollBar* bar; };
    const Bar bars[] = {{"product grid", dialog->bsSkinScrollBar5}, {"result grid", dialog->bsSkinScrollBar3}};
    struct Step { size_t rows; bool shown; };
    const Step steps[] = {{3, false}, {200, true}, {3, false}, {0, false}, {200, true}};
    for (const Bar& b : bars) EXPECT_FALSE(b.bar->Visible()) << b.name << " before any rows";
    for (const Step& step : steps) {
        dialog->ClientDataSet1->SetData(ProductPacket(dialog->ClientDataSet1, std::vector<std::string>(step.rows, "A1")));
        Pump();
        for (const Bar& b : bars) EXPECT_EQ(b.bar->Visible(), step.shown) << b.name << " with " << step.rows << " rows";
    }
    // While both bars show, the horizontal one leaves the corner to the vertical one.
    EXPECT_TRUE(dialog->bsSkinScrollBar4->Visible());  // 59 columns never fit
    EXPECT_EQ(dialog->bsSkinScrollBar4->SkinDataName(), "bothhscrollbar");
    EXPECT_TRUE(::IsWindowVisible(dialog->bsSkinScrollBar5->Handle()));
}

TEST_F(DialogLayout, TheSkinInForceIsTheCompressedCopy) {
    auto dialog = BuildDialog();
    EXPECT_FALSE(dialog->bsSkinData1->Empty());
    EXPECT_EQ(dialog->bsSkinData1->SkinOrigin(), dialog->bsCompressedStoredSkin1);
}

// Each panel stores its own name as caption; what the screen shows is the same without it.
TEST_F(DialogLayout, NoPanelShowsItsCaption) {
    auto dialog = ShownDialog();
    auto unchangedWithoutCaption = [](TWinControl* control) {
        std::vector<uint32_t> stored = Capture(control->Handle());
        std::string caption = control->Text();
        control->SetText("");
        std::vector<uint32_t> empty = Capture(control->Handle());
        control->SetText(caption);
        return stored == empty;
    };
    // The way of looking sees a caption where one is drawn.
    EXPECT_FALSE(unchangedWithoutCaption(dialog->bsSkinButton1));

    struct Page { TbsSkinTabSheet* sheet; std::vector<TbsSkinPanel*> panels; };
    const Page pages[] = {
        {dialog->bsSkinTabSheet1, {dialog->bsSkinPanel1, dialog->bsSkinPanel2, dialog->bsSkinPanel3,
                                   dialog->bsSkinPanel4, dialog->bsSkinPanel5, dialog->bsSkinPanel9}},
        {dialog->bsSkinTabSheet2, {dialog->bsSkinPanel6, dialog->bsSkinPanel7, dialog->bsSkinPanel8}}};
    for (const Page& page : pages) {
        dialog->bsSkinPageControl1->SetActivePage(page.sheet);
        for (TbsSkinPanel* panel : page.panels) {
            SCOPED_TRACE(panel->Name());
            ASSERT_EQ(panel->Text(), panel->Name());
            EXPECT_TRUE(unchangedWithoutCaption(panel));
        }
    }
}
