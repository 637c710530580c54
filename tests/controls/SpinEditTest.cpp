#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editors/dxSpinEdit.h"
#include "framework/Edit.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

using Texts = std::vector<std::string>;

// The prefix length editor as the dialog stores it, and an edit to leave it for.
const char kSpinForm[] = R"(object SpinForm: TForm
  ClientWidth = 200
  ClientHeight = 100
  object dxSpinEdit1: TdxSpinEdit
    Left = 8
    Top = 8
    Width = 41
    MinValue = 1
    MaxValue = 10
    Value = 1
    OnChange = Changed
  end
  object Edit1: TEdit
    Left = 8
    Top = 40
    TabOrder = 1
  end
end)";

enum class Input { up, down, wheelUp, wheelDown, buttonUp, buttonDown };

class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override { form.ShowAndFocus(other); }

    // A point inside the upper or lower step button, in screen coordinates.
    POINT ButtonPoint(bool up) {
        RECT client;
        ::GetClientRect(spin.Handle(), &client);
        POINT origin{0, 0};
        ::ClientToScreen(spin.Handle(), &origin);
        return {origin.x + client.right + 6, origin.y + (up ? client.bottom / 4 : client.bottom * 3 / 4)};
    }

    void Send(Input input) {
        switch (input) {
            case Input::up: PressKey(VK_UP); break;
            case Input::down: PressKey(VK_DOWN); break;
            case Input::wheelUp:
            case Input::wheelDown: {
                POINT inside{4, 4};
                ::ClientToScreen(spin.Handle(), &inside);
                ::SetCursorPos(inside.x, inside.y);
                TurnWheel(input == Input::wheelUp ? 1 : -1);
                break;
            }
            case Input::buttonUp: ClickAt(ButtonPoint(true)); break;
            case Input::buttonDown: ClickAt(ButtonPoint(false)); break;
        }
    }

    // Text set from code while another control has the focus, as start-up sets it.
    void Prepare(int maxValue, const std::string& text) {
        other.SetFocus();
        Pump();
        spin.SetMaxValue(maxValue);
        spin.SetText(text);
        form.changes.clear();
    }

    ControlTestForm form{kSpinForm};
    TdxSpinEdit& spin = form.Get<TdxSpinEdit>("dxSpinEdit1");
    TEdit& other = form.Get<TEdit>("Edit1");
};

}  // namespace

TEST_F(SpinEditTest, RefusedCharactersBeepAndChangeNothing) {
    EXPECT_EQ(spin.Text(), "1");
    EXPECT_EQ(spin.MinValue(), 1);
    EXPECT_EQ(spin.MaxValue(), 10);
    EXPECT_TRUE(form.changes.empty()) << "the definition's value is not a change";
    spin.SetFocus();
    BeepCounter beeps;
    TypeText("a. x*");
    EXPECT_EQ(beeps.Count(), 5);
    EXPECT_EQ(spin.Text(), "1");
    EXPECT_TRUE(form.changes.empty());
    TypeUnicode(L"\u8336");  // 茶: one character, one beep
    EXPECT_EQ(beeps.Count(), 6);
    EXPECT_EQ(spin.Text(), "1");
    TypeText("-+7");
    PressKey(VK_BACK);
    EXPECT_EQ(beeps.Count(), 6);
    EXPECT_EQ(form.changes, (Texts{"-", "-+", "-+7", "-+"}));
}

TEST_F(SpinEditTest, StepsReadTheTextAndWriteItBackLimited) {
    struct Case { int maxValue; const char* start; Input input; int times; Texts changes; } cases[] = {
        {10, "1", Input::up, 2, {"2", "3"}},
        {10, "10", Input::up, 1, {}},            // at the maximum already
        {10, "1", Input::down, 1, {}},           // at the minimum already
        {10, "", Input::up, 1, {"2"}},           // an empty text steps from 1
        {10, "", Input::down, 1, {"1"}},
        {10, "-", Input::up, 1, {"2"}},          // so does an unreadable one
        {10, "25", Input::down, 1, {"10"}},      // typed beyond the maximum
        {10, "5", Input::wheelUp, 2, {"6", "7"}},
        {10, "5", Input::wheelDown, 1, {"4"}},
        {10, "5", Input::buttonUp, 1, {"6"}},
        {10, "5", Input::buttonDown, 2, {"4", "3"}},
        {10, "10", Input::buttonUp, 1, {}},
        {1, "1", Input::down, 2, {"0", "-1"}},   // maximum equal to the minimum: no limit
        {1, "10", Input::up, 1, {"11"}},
        {1, "-1", Input::buttonDown, 1, {"-2"}},
    };
    for (const Case& c : cases) {
        Prepare(c.maxValue, c.start);
        spin.SetFocus();
        for (int i = 0; i < c.times; ++i) Send(c.input);
        EXPECT_EQ(form.changes, c.changes) << "from '" << c.start << "' input " << static_cast<int>(c.input);
    }
}

TEST_F(SpinEditTest, NewMaximumRewritesTheTextOnlyWhenItChanges) {
    struct Case { int fromMax; const char* text; int newMax; int maxAfter; const char* textAfter; Texts changes; } cases[] = {
        {50, "30", 10, 10, "10", {"10"}},
        {10, "30", 10, 10, "30", {}},     // the same maximum: nothing at all
        {50, "+05", 10, 10, "5", {"5"}},  // plain decimal form
        {50, "5", 20, 20, "5", {}},       // written back as it was: no change event
        {10, "", 5, 5, "1", {"1"}},       // empty reads as the minimum
        {10, "-", 5, 5, "1", {"1"}},
        {10, "-3", 5, 5, "1", {"1"}},
        {10, "30", 0, 1, "30", {}},       // below the minimum: the minimum, and no limit
        {10, "-007", 1, 1, "-7", {"-7"}},
    };
    for (const Case& c : cases) {
        Prepare(c.fromMax, c.text);
        spin.SetMaxValue(c.newMax);
        EXPECT_EQ(spin.MaxValue(), c.maxAfter) << c.text << " to " << c.newMax;
        EXPECT_EQ(spin.Text(), c.textAfter) << c.text << " to " << c.newMax;
        EXPECT_EQ(form.changes, c.changes) << c.text << " to " << c.newMax;
    }
}

TEST_F(SpinEditTest, LeavingAfterAChangeRewritesTheText) {
    struct Case { const char* start; const char* typed; Texts changes; } cases[] = {
        {"1", "25", {"2", "25", "10"}},        // typing is not limited; leaving is
        {"1", "\b", {"", "1"}},                // an empty text becomes the minimum
        {"1", "+05", {"+", "+0", "+05", "5"}},
        {"30", "", {}},                        // left unchanged: stays as written
    };
    for (const Case& c : cases) {
        Prepare(10, c.start);
        spin.SetFocus();
        Pump();
        ASSERT_EQ(spin.SelLength(), static_cast<int>(spin.Text().size())) << "entering selects the text";
        TypeText(c.typed);
        PressKey(VK_TAB);
        EXPECT_EQ(::GetFocus(), other.Handle());
        EXPECT_EQ(form.changes, c.changes) << "typed '" << c.typed << "' over '" << c.start << "'";
    }
}

TEST_F(SpinEditTest, SwitchingToAnotherWindowIsNotLeaving) {
    // Deactivating or closing the dialog must not rewrite the text and run the change handling.
    TForm elsewhere(nullptr);
    elsewhere.SetClientSize(100, 50);
    elsewhere.SetBounds(400, 0, 0, 0);
    Prepare(10, "1");
    spin.SetFocus();
    TypeText("25");
    elsewhere.Show();
    Pump();
    ASSERT_NE(::GetFocus(), spin.Handle());
    EXPECT_EQ(spin.Text(), "25");
    form.ShowAndFocus(spin);
    PressKey(VK_TAB);
    EXPECT_EQ(form.changes, (Texts{"2", "25", "10"})) << "the change counts when the user moves on";
}

namespace {

void PutOnClipboard(const std::string& text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_TEXT, block);
    ::CloseClipboard();
}

}  // namespace

TEST_F(SpinEditTest, PastingKeepsOnlyWhatTypingMayEnter) {
    struct Case { const char* clipboard; const char* textAfter; int beeps; } cases[] = {
        {"37", "37", 0},
        {"1a2 b-3\r\n", "12-3", 1},  // the refused characters dropped, one beep
        {"abc", "", 1},              // nothing left: the selection stays as it was
    };
    for (const Case& c : cases) {
        Prepare(100, "5");
        spin.SetFocus();
        Pump();
        PutOnClipboard(c.clipboard);
        BeepCounter beeps;
        PressKeyWith(VK_CONTROL, 'V');
        const std::string expected = *c.textAfter ? c.textAfter : "5";
        EXPECT_EQ(spin.Text(), expected) << "pasted '" << c.clipboard << "'";
        EXPECT_EQ(beeps.Count(), c.beeps) << "pasted '" << c.clipboard << "'";
    }
}
