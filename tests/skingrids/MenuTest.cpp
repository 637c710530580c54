// The condition menu: items from the definition in order, and the menu button that drops it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Form.h"
#include "framework/FrameworkClasses.h"
#include "framework/Screen.h"
#include "skin/GridClasses.h"
#include "skin/MenuItem.h"
#include "skin/SkinMenuSpeedButton.h"
#include "skin/SkinPopupMenu.h"
#include "tests/support/MenuForm.h"
#include "tests/support/TimerScript.h"

namespace {

const std::string kMenuDefinition = std::string(R"(object MenuForm: TForm
  Left = 0
  Top = 0
  ClientWidth = 300
  ClientHeight = 200
  object bsSkinMenuSpeedButton1: TbsSkinMenuSpeedButton
    Left = 20
    Top = 8
    Width = 67
    Height = 25
    Caption = 'Add'
    SkinPopupMenu = bsSkinPopupMenu1
  end
  object bsSkinPopupMenu1: TbsSkinPopupMenu
)") + kConditionMenuItems + R"(  end
end
)";

class PlainMenuForm : public MenuForm {
public:
    PlainMenuForm() : MenuForm(kMenuDefinition.c_str(), {&FrameworkComponentClasses(), &GridComponentClasses()}) {}
};

TEST(Menu, ItemsJoinTheirMenuInDefinitionOrder) {
    PlainMenuForm form;
    auto* menu = dynamic_cast<TbsSkinPopupMenu*>(form.FindComponent("bsSkinPopupMenu1"));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> captions;
    for (TMenuItem* item : menu->Items()) captions.push_back(item->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"WHERE", "AND", "OR"}));
    // Freeing an item must also take it out of its menu's list, leaving two of the three.
    TComponent::Free(form.FindComponent("AND1"));
    EXPECT_EQ(menu->Items().size(), 2u);
}

TEST(Menu, APressDropsTheMenuAndTheChosenItemRuns) {
    PlainMenuForm form;
    form.Show();
    auto* button = dynamic_cast<TbsSkinMenuSpeedButton*>(form.FindComponent("bsSkinMenuSpeedButton1"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->CanFocus());
    bool downWhileOpen = false;
    HWND owner = button->Handle();
    // Set up before the press, because the press returns only once the menu has closed. The first
    // tick posts the keys: the first Down selects WHERE, the second AND, and Return chooses it. If
    // the menu is still up at the next tick, EndMenu closes it, so the test fails instead of
    // hanging.
    TimerScript script({[&] {
                            downWhileOpen = button->Down();
                            ::PostMessageA(owner, WM_KEYDOWN, VK_DOWN, 0);
                            ::PostMessageA(owner, WM_KEYDOWN, VK_DOWN, 0);
                            ::PostMessageA(owner, WM_KEYDOWN, VK_RETURN, 0);
                        },
                        [] { ::EndMenu(); }});
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    // Starts out false, so this also shows that the first step ran before the press returned.
    EXPECT_TRUE(downWhileOpen);
    EXPECT_FALSE(button->Down());
    // The handler records component names, hence AND1 and not the caption AND.
    EXPECT_EQ(form.chosen, (std::vector<std::string>{"AND1"}));
}

}  // namespace
