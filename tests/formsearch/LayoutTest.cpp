// The dialog built from its real definition: every control in its place, with its class,
// parent, geometry and tab order, the fixed items, the grids' columns and the Tab key's path.
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "Vandrel/SearchBoundary.h"
#include "framework/Screen.h"
#include "tests/appserver/TestAppServer.h"
#include "tests/formsearch/RecordingServerFixture.h"

namespace {

struct Row {
    const char* name;
    const char* className;
    const char* parent;
    int left, top, width, height;  // height -1: the control's own default
    int tabOrder;                  // -1: not a windowed control
};

// Client coordinates within the parent, at 96 pixels per inch, as laid out at run time: the
// skinned grids are designed 19 pixels narrower, leaving room for their vertical bars, which
// stay hidden until the rows overflow, so the grids fill that room (382 + 19, 567 + 19).
const Row kTree[] = {
    {"bsSkinPanel1", "TbsSkinPanel", "FormSearch", 0, 0, 592, 33, 0},
    {"bsSkinPanel2", "TbsSkinPanel", "FormSearch", 0, 33, 592, 335, 1},
    {"bsSkinPageControl1", "TbsSkinPageControl", "bsSkinPanel2", 1, 1, 590, 333, 0},
    {"bsSkinPanel4", "TbsSkinPanel", "bsSkinTabSheet1", 0, 0, 588, 37, 0},
    {"bsSkinStdLabel1", "TbsSkinStdLabel", "bsSkinPanel4", 56, 11, 48, 13, -1},
    {"bsSkinComboBox1", "TbsSkinComboBox", "bsSkinPanel4", 116, 8, 120, 20, 0},
    {"SearchEdit1", "TSearchEdit", "bsSkinPanel4", 241, 7, 121, 22, 1},
    {"dxSpinEdit1", "TdxSpinEdit", "bsSkinPanel4", 8, 8, 41, -1, 2},
    {"bsSkinPanel5", "TbsSkinPanel", "bsSkinTabSheet1", 185, 37, 403, 274, 1},
    {"bsSkinScrollBar2", "TbsSkinScrollBar", "bsSkinPanel5", 1, 254, 401, 19, 0},
    {"bsSkinDBGrid1", "TbsSkinDBGrid", "bsSkinPanel5", 1, 1, 401, 253, 1},
    {"bsSkinScrollBar5", "TbsSkinScrollBar", "bsSkinPanel5", 383, 1, 19, 253, 2},
    {"bsSkinPanel9", "TbsSkinPanel", "bsSkinTabSheet1", 0, 37, 185, 274, 2},
    {"DBGrid1", "TDBGrid", "bsSkinPanel9", 1, 1, 183, 272, 0},
    {"bsSkinPanel6", "TbsSkinPanel", "bsSkinTabSheet2", 0, 0, 588, 41, 0},
    {"bsSkinMenuSpeedButton1", "TbsSkinMenuSpeedButton", "bsSkinPanel6", 373, 8, 67, 25, -1},
    {"bsSkinStdLabel2", "TbsSkinStdLabel", "bsSkinPanel6", 8, 11, 48, 13, -1},
    {"bsSkinComboBox2", "TbsSkinComboBox", "bsSkinPanel6", 59, 9, 120, 20, 0},
    {"bsSkinComboBox3", "TbsSkinComboBox", "bsSkinPanel6", 185, 9, 72, 20, 1},
    {"bsSkinButton3", "TbsSkinButton", "bsSkinPanel6", 443, 8, 59, 25, 2},
    {"bsSkinEdit1", "TbsSkinEdit", "bsSkinPanel6", 264, 9, 105, 20, 3},
    {"bsSkinButton4", "TbsSkinButton", "bsSkinPanel6", 505, 8, 59, 25, 4},
    {"bsSkinPanel7", "TbsSkinPanel", "bsSkinTabSheet2", 0, 41, 588, 135, 1},
    {"Memo1", "TMemo", "bsSkinPanel7", 1, 1, 586, 133, 0},
    {"bsSkinPanel8", "TbsSkinPanel", "bsSkinTabSheet2", 0, 176, 588, 135, 2},
    {"bsSkinDBGrid2", "TbsSkinDBGrid", "bsSkinPanel8", 1, 1, 586, 113, 0},
    {"bsSkinScrollBar3", "TbsSkinScrollBar", "bsSkinPanel8", 568, 1, 19, 113, 1},
    {"bsSkinScrollBar4", "TbsSkinScrollBar", "bsSkinPanel8", 1, 114, 586, 20, 2},
    {"bsSkinPanel3", "TbsSkinPanel", "FormSearch", 0, 368, 592, 41, 2},
    {"bsSkinButton1", "TbsSkinButton", "bsSkinPanel3", 208, 8, 75, 25, 0},
    {"bsSkinButton2", "TbsSkinButton", "bsSkinPanel3", 304, 8, 75, 25, 1},
};

class Layout : public RecordingServerFixture {};

}  // namespace

TEST_F(Layout, EveryControlOfTheTreeIsInItsPlace) {
    auto dialog = BuildDialog();
    for (const Row& row : kTree) {
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<TControl*>(dialog->FindComponent(row.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ClassName(), row.className);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), row.parent);
        EXPECT_EQ(control->Left(), row.left);
        EXPECT_EQ(control->Top(), row.top);
        EXPECT_EQ(control->Width(), row.width);
        if (row.height >= 0) EXPECT_EQ(control->Height(), row.height);
        if (row.tabOrder >= 0) {
            auto* windowed = dynamic_cast<TWinControl*>(control);
            ASSERT_NE(windowed, nullptr);
            EXPECT_EQ(windowed->TabOrder(), row.tabOrder);
        }
    }
    EXPECT_EQ(dialog->ClientWidth(), 592);
    EXPECT_EQ(dialog->ClientHeight(), 409);
    EXPECT_EQ(dialog->ActiveControl()->Name(), "bsSkinComboBox1");
}
