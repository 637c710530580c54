// The search edit on a shown form over a client data set: what it shows, and where typing
// moves the current row.
#include <gtest/gtest.h>

#include <string>

#include "DBSearch/SearchEdit.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "framework/Button.h"
#include "framework/Form.h"
#include "framework/Screen.h"
#include "server/packet/PacketWriter.h"

namespace {

// The values are picked to tell search rules apart: AB20 and ab30 differ in case, and a quantity
// of 12 comes before the first 1, so a prefix match on "1" would stop one row too early.
std::vector<uint8_t> Products() {
    PacketColumn id{"PROD_ID", FieldType::String, 20, true, ""};
    PacketColumn qty{"SAFE_QTY", FieldType::Integer, 0, false, ""};
    PacketWriter writer({id, qty});
    const struct { const char* id; int qty; } rows[] = {{"A100", 12}, {"AB20", 1}, {"ab30", 12}, {"B100", 1}};
    for (const auto& row : rows) {
        writer.BeginRow();
        writer.AddText(row.id);
        writer.AddInteger(row.qty);
    }
    return writer.Finish();
}

// Handles what is queued for this thread's windows and returns as soon as the queue is empty; it
// does not wait for later messages.
void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The form owns every other component, so these plain pointers stay valid until TearDown frees the
// form.
class SearchEdit : public ::testing::Test {
protected:
    // The framework instance must exist before the form is created. No field is bound here; each
    // test picks its own with SetDataField.
    void SetUp() override {
        CreateFrameworkInstance();
        form = TComponent::Create<TForm>(nullptr);
        form->SetClientSize(300, 100);
        products = TComponent::Create<TClientDataSet>(form);
        source = TComponent::Create<TDataSource>(form);
        source->SetDataSet(products);
        elsewhere = TComponent::Create<TButton>(form);  // holds the focus while the edit only shows
        elsewhere->SetParent(form);
        elsewhere->SetBounds(150, 10, 75, 25);
        edit = TComponent::Create<TSearchEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 22);
        edit->SetDataSource(source);
        products->SetData(Products());
        // Set before Show so that the button, not the edit, has the focus at the start. The
        // assertion below stops a test whose window did not get it.
        form->SetActiveControl(elsewhere);
        form->Show();
        Pump();
        ASSERT_EQ(Screen->ActiveControl(), elsewhere);
    }
    void TearDown() override {
        // The form goes first, while the framework it was created under still exists.
        TComponent::Free(form);
        DestroyFrameworkInstance();
    }
    // Backspace is posted as a key press, and TranslateMessage in Pump produces its character
    // message; other characters are posted directly as WM_CHAR. Pumping after each key lets the
    // search finish before the next one arrives.
    void Type(const std::string& keys) {
        for (char c : keys) {
            ::PostMessageA(edit->Handle(), c == '\b' ? WM_KEYDOWN : WM_CHAR, c == '\b' ? VK_BACK : c, 0);
            Pump();
        }
    }
    // Reads PROD_ID, the first column, whichever field the edit is bound to, so it identifies the
    // row.
    std::string Current() { return products->Fields(0)->AsString(); }

    TForm* form = nullptr;
    TClientDataSet* products = nullptr;
    TDataSource* source = nullptr;
    TSearchEdit* edit = nullptr;
    TButton* elsewhere = nullptr;
};

}  // namespace

TEST_F(SearchEdit, ShowsTheBoundFieldUntilFocusedThenTypingMovesToTheFirstPrefixMatch) {
    edit->SetDataField("PROD_ID");
    EXPECT_EQ(edit->Text(), "A100");
    products->Last();
    EXPECT_EQ(edit->Text(), "B100");

    edit->SetFocus();
    Pump();
    ASSERT_EQ(Screen->ActiveControl(), edit);
    edit->SetText("");
    // The text grows to "a", "ab" and "abc", then shrinks again. No id starts with "abc", so the
    // row stays on AB20. Going back to "a" returns to A100, which shows that the search starts at
    // the first row and not at the current one.
    const struct { const char* typed; const char* current; } steps[] = {
        {"a", "A100"}, {"b", "AB20"}, {"c", "AB20"}, {"\b", "AB20"}, {"\b", "A100"},
    };
    for (const auto& step : steps) {
        Type(step.typed);
        EXPECT_EQ(Current(), step.current) << "after typing " << step.typed << " text " << edit->Text();
    }
    EXPECT_EQ(edit->Text(), "a");  // the rows moved under it; the typed text stays
}

TEST_F(SearchEdit, NumericFieldMatchesTheWholeNumberAndRefusesText) {
    edit->SetDataField("SAFE_QTY");
    edit->SetFocus();
    Pump();
    // Setting the text from code runs the same search as typing does.
    edit->SetText("1");
    EXPECT_EQ(Current(), "AB20");  // exactly 1, not the first value starting with 1
    // Both A100 and ab30 hold 12; the first of them wins although the current row, AB20, lies
    // between them.
    edit->SetText("12");
    EXPECT_EQ(Current(), "A100");
    // Moving to the last row first makes it visible that the refused search leaves the current row
    // alone.
    products->Last();
    EXPECT_THROW(edit->SetText("1x"), std::exception);  // not a number: the data layer refuses
    EXPECT_EQ(Current(), "B100");
}

TEST_F(SearchEdit, LosesItsFieldAndTextWhenTheListClosesAndFindsItAgainOnOpen) {
    edit->SetDataField("PROD_ID");
    products->Close();
    EXPECT_EQ(edit->Text(), "");
    // No new data is supplied, so this relies on the data set still having the rows loaded in
    // SetUp.
    products->Open();
    EXPECT_EQ(edit->Text(), "A100");
    // The unknown name is stored even though setting it throws, so DataField returns it
    // afterwards.
    EXPECT_THROW(edit->SetDataField("NO_SUCH"), std::exception);
    EXPECT_EQ(edit->DataField(), "NO_SUCH");
}
