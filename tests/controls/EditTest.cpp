/*
 * Exercises edit controls on a real form, with injected keys for the user's part and direct calls
 * for the program's. The form logs the text at each change event, so comparing the whole log shows
 * missing, repeated and misordered events alike. The last two tests cover an edit that has no
 * window yet and a handler that throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Edit.h"
#include "framework/Memo.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

// Edit1 has the length limit and the logged handler; Edit2 has neither and comes next in the tab
// order.
const char kTwoEdits[] = R"(object EditForm: TForm
  ClientWidth = 300
  ClientHeight = 120
  object Edit1: TEdit
    Left = 8
    Top = 8
    Text = 'start'
    MaxLength = 8
    OnChange = Changed
  end
  object Edit2: TEdit
    Left = 8
    Top = 40
    TabOrder = 1
  end
end)";

// Records when the derived hook runs relative to OnChange, as the search edit relies on.
class THookedEdit : public TEdit {
public:
    using TEdit::TEdit;
    // Must be set before the first change of text, because Change uses it without a check.
    std::vector<std::string>* log = nullptr;

protected:
    void Change() override {
        // Logged ahead of the base call, which is what raises OnChange, so "hook" comes before
        // "event" in the log.
        log->push_back("hook " + Text());
        TEdit::Change();
    }
};

}  // namespace

TEST(Edit, ChangeEventsForTypingAndCodeButNoneForTheSameText) {
    ControlTestForm form(kTwoEdits);
    auto& edit = form.Get<TEdit>("Edit1");
    EXPECT_TRUE(form.changes.empty()) << "the definition's text is not a change";
    form.ShowAndFocus(edit);
    EXPECT_EQ(edit.SelLength(), 5) << "AutoSelect: entering from the keyboard selects the text";

    // The whole of "start" is selected, so the first key replaces it and the log begins with "a",
    // not "starta".
    TypeText("ab");
    edit.SetText("code");
    edit.SetText("code");
    // Setting the text from code does not promise where the caret is. End moves it behind "code",
    // so Backspace removes the "e" and leaves "cod".
    PressKey(VK_END);
    PressKey(VK_BACK);
    EXPECT_EQ(form.changes, (std::vector<std::string>{"a", "ab", "code", "cod"}));
    EXPECT_TRUE(edit.Modified()) << "the user's Backspace";
}

TEST(Edit, MaxLengthLimitsTypingAndTabMovesOn) {
    ControlTestForm form(kTwoEdits);
    auto& edit = form.Get<TEdit>("Edit1");
    form.ShowAndFocus(edit);
    PressKey(VK_END);
    TypeText("12345");
    // "start" takes 5 of the 8 allowed characters, so 1, 2 and 3 fit while 4 and 5 are dropped.
    EXPECT_EQ(edit.Text(), "start123");
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), form.Get<TEdit>("Edit2").Handle());
}

TEST(Edit, ChineseTypedIntoAnEditArrivesWhole) {
    ControlTestForm form(kTwoEdits);
    auto& edit = form.Get<TEdit>("Edit2");
    form.ShowAndFocus(edit);
    TypeUnicode(L"\u8336a\u8449");  // 茶a葉
    EXPECT_EQ(edit.Text(), AnsiFromUtf8(u8"茶a葉")) << "each character once, in the ANSI code page";
    // Positions count in that ANSI text: two bytes for each Chinese character.
    EXPECT_EQ(edit.SelStart(), 5);
    // Byte 2 is just behind the first Chinese character, and the three bytes from there are "a"
    // and the two bytes of the last character.
    edit.SetSelStart(2);
    edit.SetSelLength(3);
    EXPECT_EQ(edit.SelText(), AnsiFromUtf8(u8"a葉"));
    edit.SelectAll();
    EXPECT_EQ(edit.SelLength(), 5);
}

TEST(Edit, TextSetBeforeTheWindowExistsIsKeptAndReported) {
    TForm form(nullptr);
    auto* edit = TComponent::Create<THookedEdit>(&form);
    std::vector<std::string> log;
    edit->log = &log;
    edit->OnChange = [&](TComponent*) { log.push_back("event " + edit->Text()); };
    // Gives the edit a parent without creating its window, so the texts set next must be kept by
    // the component itself.
    edit->SetParent(&form);
    edit->SetText("early");
    edit->SetText("early");
    ASSERT_FALSE(edit->HandleAllocated());
    form.Show();
    char shown[32] = {};
    ::GetWindowTextA(edit->Handle(), shown, sizeof shown);
    EXPECT_STREQ(shown, "early");
    edit->SetText("later");
    // The repeated "early" adds nothing, and neither does handing the text to the new window when
    // the form is shown.
    EXPECT_EQ(log, (std::vector<std::string>{"hook early", "event early", "hook later", "event later"}));
}

TEST(Edit, AFailingChangeHandlerReachesTheCodeThatSetTheText) {
    // Start-up code must see the failure of the handling it caused, to stop where it failed.
    ControlTestForm form(kTwoEdits);
    auto& edit = form.Get<TEdit>("Edit1");
    form.Show();
    edit.OnChange = [](TComponent*) { throw Exception("Group query rejected"); };
    // The exception passes through SetText to its caller, but the new text is already in place and
    // is not rolled back.
    EXPECT_THROW(edit.SetText(""), Exception);
    EXPECT_EQ(edit.Text(), "");
}
