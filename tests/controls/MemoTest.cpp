/*
 * Drives a real TMemo, built from a form definition held as text, and checks what reaches its
 * text, its line list and its change events. Each test makes a form of its own and shows it before
 * acting, since wrapping, typing and focus need a live window. The form's change handler leaves
 * the memo's text in form.changes, so a test can compare both the number of events and the text at
 * each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Edit.h"
#include "framework/Memo.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

// The condition memo as the dialog stores it, and an edit to move the focus to.
const char kMemoForm[] = R"(object MemoForm: TForm
  ClientWidth = 300
  ClientHeight = 200
  object Memo1: TMemo
    Left = 8
    Top = 8
    Width = 120
    Height = 100
    ScrollBars = ssNone
    WordWrap = True
    WantReturns = True
    OnChange = Changed
  end
  object Edit1: TEdit
    Left = 8
    Top = 120
    TabOrder = 1
  end
end)";

}  // namespace

TEST(Memo, AppendLineEndsTheTextWithTheLine) {
    // The new line ends the way the old text did: after "SELECT *\r\n" it gets a break of its own,
    // after "SELECT *" the break goes in front and none follows. An empty text counts as already
    // ended.
    struct Case { const char* before; const char* after; } cases[] = {
        {"", "WHERE x\r\n"},
        {"SELECT *\r\n", "SELECT *\r\nWHERE x\r\n"},
        {"SELECT *", "SELECT *\r\nWHERE x"},
        {" ", " \r\nWHERE x"},
        {"\r\n", "\r\nWHERE x\r\n"},
    };
    ControlTestForm form(kMemoForm);
    auto& memo = form.Get<TMemo>("Memo1");
    form.Show();
    for (const Case& c : cases) {
        memo.SetText(c.before);
        // Emptied after SetText, so that the comparison sees the events of AppendLine alone.
        form.changes.clear();
        memo.AppendLine("WHERE x");
        EXPECT_EQ(memo.Text(), c.after) << "before: " << c.before;
        EXPECT_EQ(form.changes, std::vector<std::string>{c.after}) << "one change event";
    }
}

TEST(Memo, LinesAreTheTextSplitAtLineBreaksNotAtTheWrap) {
    const std::string longLine = "SELECT * FROM PRODUCT WHERE PROD_NAME LIKE 'abc%' AND PROD_PRICE > 100";
    struct Case { std::string text; int count; std::string first, second; } cases[] = {
        {"", 0, "", ""},
        {"SELECT *", 1, "SELECT *", ""},
        {"SELECT *\r\nWHERE", 2, "SELECT *", "WHERE"},
        {"SELECT *\r\n", 1, "SELECT *", ""},
        {"\r\nWHERE", 2, "", "WHERE"},
        {longLine, 1, longLine, ""},
    };
    ControlTestForm form(kMemoForm);
    auto& memo = form.Get<TMemo>("Memo1");
    form.Show();
    for (const Case& c : cases) {
        memo.SetText(c.text);
        EXPECT_EQ(memo.LineCount(), c.count) << c.text;
        EXPECT_EQ(memo.Line(0), c.first) << c.text;
        EXPECT_EQ(memo.Line(1), c.second) << c.text;
        EXPECT_EQ(memo.Text(), c.text);
    }
    // The table's last case leaves longLine in the memo. EM_GETLINECOUNT counts lines as
    // displayed, so it exceeds 1 here while LineCount stays 1.
    EXPECT_GT(::SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0), 1) << "the long line wraps on screen";
    memo.SetWordWrap(false);  // a new window with the same text
    EXPECT_EQ(memo.Text(), longLine);
    EXPECT_EQ(::SendMessageA(memo.Handle(), EM_GETLINECOUNT, 0, 0), 1);
}

TEST(Memo, EnterStartsANewLineAndTabLeavesTheMemo) {
    ControlTestForm form(kMemoForm);
    auto& memo = form.Get<TMemo>("Memo1");
    form.ShowAndFocus(memo);
    TypeText("a");
    PressKey(VK_RETURN);
    TypeText("b");
    EXPECT_EQ(memo.Text(), "a\r\nb");
    // Enter puts in both characters of the break with a single event.
    EXPECT_EQ(form.changes, (std::vector<std::string>{"a", "a\r\n", "a\r\nb"}));
    PressKey(VK_TAB);
    EXPECT_EQ(memo.Text(), "a\r\nb") << "no tab character typed";
    EXPECT_EQ(::GetFocus(), form.Get<TEdit>("Edit1").Handle());
}
