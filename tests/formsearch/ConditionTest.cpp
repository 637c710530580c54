// The condition page: condition lines built into the memo, the free query and reset.
#include <gtest/gtest.h>

#include "tests/formsearch/RecordingServerFixture.h"

namespace {

// Drives the dialog's condition page through its click handlers and checks the exact memo text,
// and for the free query also the calls recorded by the in-process server. SetUp answers start-up
// with one product, A100, and selects the first condition field, so a test may click at once.
// Choose sets field, operator and value together; the WHERE, AND and OR handlers then turn them
// into one memo line.
class Conditions : public RecordingServerFixture {
protected:
    void SetUp() override {
        RecordingServerFixture::SetUp();
        dialog = BuildDialog();
        // The packet takes its columns from the dialog's own product fields, so the dialog must
        // exist first, and the answer must be ready before DoCreate sends the start-up queries.
        script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100"});
        dialog->DoCreate();
        dialog->bsSkinComboBox2->SetItemIndex(0);  // PROD_ID
    }
    void TearDown() override {
        // The dialog goes first, while the library and COM that the base class shuts down are
        // still up.
        dialog.reset();
        RecordingServerFixture::TearDown();
    }
    // Finds the operator by its text. One that is not in the list leaves index at the item count,
    // one past the last entry.
    void Choose(int field, const char* op, const char* value) {
        dialog->bsSkinComboBox2->SetItemIndex(field);
        int index = 0;
        const auto& items = dialog->bsSkinComboBox3->Items();
        while (index < static_cast<int>(items.size()) && items[index] != op) ++index;
        dialog->bsSkinComboBox3->SetItemIndex(index);
        dialog->bsSkinEdit1->SetText(value);
    }
    std::string Memo() const { return dialog->Memo1->Text(); }

    std::unique_ptr<TFormSearch> dialog;
};

}  // namespace

TEST_F(Conditions, WhereStartsAStatementAndAndOrAppendToIt) {
    Choose(0, "=", "O'B");
    dialog->WHERE1Click(dialog->WHERE1);
    EXPECT_EQ(Memo(), "SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'O''B'\r\n");
    dialog->WHERE1Click(dialog->WHERE1);  // a started statement takes no second WHERE
    EXPECT_EQ(Memo(), "SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'O''B'\r\n");

    Choose(7, "Not Like", "");  // PACK1_QTY: a number, still a string literal
    dialog->AND1Click(dialog->AND1);
    // The converted string is a temporary that lives until the end of this statement, so its
    // pointer stays valid throughout the call.
    Choose(3, "Like", AnsiFromUtf8(u8"%茶%").c_str());
    dialog->OR1Click(dialog->OR1);
    EXPECT_EQ(Memo(),
              "SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'O''B'\r\n AND PACK1_QTY Not Like ''\r\n"
              " OR PROD_NAME Like '" + AnsiFromUtf8(u8"%茶%") + "'\r\n");
}

TEST_F(Conditions, OnlyAnExactOpeningLineTakesAndOr) {
    const struct { const char* memo; bool appends; } cases[] = {
        {"", false},
        {"SELECT * FROM PRODUCT", true},  // typed by hand, no WHERE line: still appended
        {"SELECT * FROM PRODUCT \r\n", false},
        {"select * from PRODUCT\r\n", false},
        {"SELECT PROD_ID FROM PRODUCT\r\n", false},
        {"SELECT * FROM PRODUCT2\r\n", false},
    };
    for (const auto& c : cases) {
        dialog->Memo1->SetText(c.memo);
        dialog->AND1Click(dialog->AND1);
        dialog->OR1Click(dialog->OR1);
        // Both buttons were clicked, so this shows only whether at least one of them changed the
        // memo; the exact text is checked below.
        EXPECT_EQ(Memo() != c.memo, c.appends) << "memo: " << c.memo;
    }
    dialog->Memo1->SetText("SELECT * FROM PRODUCT");
    dialog->AND1Click(dialog->AND1);
    EXPECT_EQ(Memo(), "SELECT * FROM PRODUCT\r\n AND PROD_ID = ''");  // a break, then the line
    for (const char* memo : {" ", "\r\n"}) {  // anything at all stops WHERE
        dialog->Memo1->SetText(memo);
        dialog->WHERE1Click(dialog->WHERE1);
        EXPECT_EQ(Memo(), memo);
    }
}

TEST_F(Conditions, NoFieldChosenFailsAfterTheOpeningLine) {
    dialog->bsSkinComboBox2->SetItemIndex(-1);
    try {
        dialog->WHERE1Click(dialog->WHERE1);
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    // The opening line was added before the field was looked up, so it stays in the memo after the
    // exception.
    EXPECT_EQ(Memo(), "SELECT * FROM PRODUCT\r\n");
}

TEST_F(Conditions, QueryRunsTheMemoAsTypedAndResetEmptiesIt) {
    dialog->Memo1->SetText("SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'A100'\r\n");
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100", "A200"});
    dialog->bsSkinButton3Click(dialog->bsSkinButton3);
    // Stops here on a shorter record, since the check of the call before the last indexes size() -
    // 2.
    ASSERT_GE(script_.calls.size(), 2u);
    EXPECT_EQ(script_.calls.back().provider, L"DataSetProvider1");
    EXPECT_EQ(AnsiFromWide(script_.calls.back().commandText), "SELECT * FROM PRODUCT\r\n WHERE PROD_ID = 'A100'\r\n");
    EXPECT_EQ(script_.calls[script_.calls.size() - 2].options, 2);  // the product list closed first
    EXPECT_EQ(dialog->ClientDataSet1->RecordCount(), 2);

    dialog->bsSkinButton4Click(dialog->bsSkinButton4);
    EXPECT_EQ(Memo(), "");
    EXPECT_EQ(dialog->ClientDataSet1->RecordCount(), 2);  // the products stay

    script_.refuse = true;
    script_.refusal = L"near \"FROM\": syntax error";
    dialog->Memo1->SetText("SELECT FROM");
    EXPECT_THROW(dialog->bsSkinButton3Click(dialog->bsSkinButton3), std::exception);
    // The two products from the earlier query are gone too: a refused query leaves the list
    // closed, while the typed text stays for correction.
    EXPECT_FALSE(dialog->ClientDataSet1->Active());
    EXPECT_EQ(Memo(), "SELECT FROM");
}
