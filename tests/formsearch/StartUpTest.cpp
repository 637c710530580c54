// The dialog's start-up and OK over a recording application server.
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "FrmSearch/FormSearch.h"
#include "Vandrel/SearchBoundary.h"
#include "data/DataPacket.h"
#include "data/Field.h"
#include "framework/Form.h"
#include "platform/CodePage.h"
#include "server/packet/PacketWriter.h"
#include "tests/appserver/TestAppServer.h"
#include "tests/formsearch/RecordingServerFixture.h"
#include "tests/support/TimerScript.h"

namespace {

// Gives these tests their own suite name; script_ and BuildDialog come from the fixture.
class StartUp : public RecordingServerFixture {};

}  // namespace

// One request as the server should have received it. In the lists below a query is {provider, -1,
// 1, text} and a reset is {provider, 0, 2, ""}, so the options value tells the two apart.
struct Expected {
    const wchar_t* provider;
    long count, options;
    const char* text;
};

// Compares the whole conversation in order. A differing length ends the helper before the loop
// indexes both lists, but ASSERT_EQ returns only from this function, so the calling test goes on.
void ExpectCalls(const ServerScript& script, const std::vector<Expected>& expected) {
    ASSERT_EQ(script.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        EXPECT_EQ(script.calls[i].provider, expected[i].provider);
        EXPECT_EQ(script.calls[i].count, expected[i].count);
        EXPECT_EQ(script.calls[i].options, expected[i].options);
        EXPECT_EQ(AnsiFromWide(script.calls[i].commandText), expected[i].text);
    }
}

const wchar_t* const P1 = L"DataSetProvider1";
const wchar_t* const P2 = L"DataSetProvider2";
// The two texts differ only in the case of their ORDER BY, which is enough for an exact comparison
// to show which start-up step sent the query.
const char* const kFieldChangeGroups =
    "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) Order by 1";
const char* const kStartUpGroups =
    "SELECT SUBSTR(PROD_ID,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,1) ORDER BY 1";

TEST_F(StartUp, ProbeCatalogueAndGroupsSendExactlyTheseTexts) {
    auto dialog = BuildDialog();
    // The recording server answers every open with these rows; the group list takes their
    // first column as its key, so the key holds a quote.
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A'1", "B2"});
    // The packet is built from the dialog's own data set, so the dialog comes first; the packet
    // must be in place before DoCreate, which sends the requests.
    dialog->DoCreate();
    // The quote in the key A'1 is doubled inside the SQL literal, giving 'A''1'.
    const char* member = "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='A''1' ORDER BY PROD_ID";
    // Reopening a data set shows as its reset followed by the new query. The member query goes out
    // twice for each opening of the groups, which brings start-up to twelve requests.
    ExpectCalls(script_, {
        {P1, -1, 1, "SELECT First 10 Skip 0 * FROM PRODUCT"}, {P1, 0, 2, ""},
        {P2, -1, 1, kFieldChangeGroups},  // the chooser set to its first field
        {P1, -1, 1, member}, {P1, 0, 2, ""}, {P1, -1, 1, member},  // after-open, after-scroll
        {P2, 0, 2, ""}, {P2, -1, 1, kStartUpGroups},                 // the last start-up step
        {P1, 0, 2, ""}, {P1, -1, 1, member}, {P1, 0, 2, ""}, {P1, -1, 1, member},
    });
    EXPECT_TRUE(dialog->ClientDataSet1->Active());
    EXPECT_EQ(dialog->SearchEdit1->DataField(), "PROD_ID");

    TClientDataSet* catalogue = dialog->CDS_Field;
    ASSERT_TRUE(catalogue->Active());
    // Ends the test on a short catalogue, because index 58, the last of 59, is read below.
    ASSERT_EQ(catalogue->FieldCount(), 59);
    EXPECT_EQ(catalogue->Fields(0)->DisplayLabel(), AnsiFromUtf8(u8"商品編號"));
    EXPECT_EQ(catalogue->Fields(14)->DisplayLabel(), AnsiFromUtf8(u8"供應商名稱"));
    EXPECT_EQ(catalogue->Fields(15)->DisplayLabel(), "PUT_IT");  // no label: the name
    EXPECT_EQ(catalogue->Fields(58)->FieldName(), "PUT_ID");
    // Both choosers list the catalogue's labels; the quick-search one shows the first.
    for (TbsSkinComboBox* chooser : {dialog->bsSkinComboBox1, dialog->bsSkinComboBox2}) {
        ASSERT_EQ(chooser->Items().size(), 59u);
        EXPECT_EQ(chooser->Items()[0], AnsiFromUtf8(u8"商品編號"));
        EXPECT_EQ(chooser->Items()[31], "PD_ITEMID");
    }
    EXPECT_EQ(dialog->bsSkinComboBox1->ItemIndex(), 0);
    EXPECT_EQ(dialog->bsSkinComboBox1->Text(), AnsiFromUtf8(u8"商品編號"));
    // With no settings file the condition chooser takes its first entry too.
    EXPECT_EQ(dialog->bsSkinComboBox2->ItemIndex(), 0);
    EXPECT_EQ(dialog->bsSkinComboBox2->Text(), AnsiFromUtf8(u8"商品編號"));
    // These values match the requests above: the probe asks for First 10 Skip 0 from PRODUCT, and
    // the groups are cut from PROD_ID.
    EXPECT_EQ(CurrentField, "PROD_ID");
    EXPECT_EQ(TableName, "PRODUCT");
    EXPECT_EQ(FirstCount, 10);
    EXPECT_EQ(SkipCount, 0);
}

TEST_F(StartUp, AnEmptyTableStillGivesTheWholeCatalogueAndOneMemberQueryPerOpen) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {});
    dialog->DoCreate();
    // Without a row the group key reads as empty text, so the member query asks for the prefix ''.
    // Each opening of the groups brings one member query here instead of two, and start-up takes
    // eight requests instead of twelve.
    const char* member = "SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,1)='' ORDER BY PROD_ID";
    ExpectCalls(script_, {
        {P1, -1, 1, "SELECT First 10 Skip 0 * FROM PRODUCT"}, {P1, 0, 2, ""},
        {P2, -1, 1, kFieldChangeGroups}, {P1, -1, 1, member},
        {P2, 0, 2, ""}, {P2, -1, 1, kStartUpGroups}, {P1, 0, 2, ""}, {P1, -1, 1, member},
    });
    EXPECT_EQ(dialog->CDS_Field->FieldCount(), 59);
    EXPECT_EQ(dialog->bsSkinComboBox1->Items().size(), 59u);
    EXPECT_EQ(dialog->bsSkinComboBox2->Items().size(), 59u);
}

TEST_F(StartUp, ARefusedProbeIsShownAndTheDialogStillOpens) {
    auto dialog = BuildDialog();
    script_.refuse = true;
    script_.refusal = L"no such table: PRODUCT";
    std::string shown;
    // DoCreate does not return while the error box is open, so the step that reads and dismisses
    // it is queued beforehand. The full stop expected below is not part of the refusal; the box
    // adds it.
    TimerScript script({[&] { shown = DismissErrorBox(); }});
    dialog->DoCreate();
    EXPECT_EQ(shown, "no such table: PRODUCT.");
    EXPECT_FALSE(dialog->ClientDataSet1->Active());
    EXPECT_FALSE(dialog->CDS_Field->Active());
    EXPECT_TRUE(dialog->bsSkinComboBox1->Items().empty());
    EXPECT_TRUE(dialog->bsSkinComboBox2->Items().empty());
    // The probe and its reset make two requests; the lower bound also keeps back() valid.
    ASSERT_GE(script_.calls.size(), 2u);
    EXPECT_EQ(script_.calls.back().options, 2);  // a refused open still sends the reset
}

TEST_F(StartUp, OkConfirmsFieldZeroOfTheCurrentProductOrNothing) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100", "AB20"});
    dialog->DoCreate();

    dialog->bsSkinButton1Click(dialog->bsSkinButton1);  // the first product of the first group
    EXPECT_EQ(SelectedID, "A100");
    EXPECT_EQ(dialog->ModalResult(), mrOk);

    dialog->ClientDataSet1->Next();
    dialog->bsSkinButton1Click(dialog->bsSkinButton1);
    EXPECT_EQ(SelectedID, "AB20");

    dialog->ClientDataSet1->Edit();  // a grid editing the row in place
    dialog->ClientDataSet1->Fields(0)->SetAsString("AB21");
    // The edit has not been posted, yet OK takes the pending AB21.
    dialog->bsSkinButton1Click(dialog->bsSkinButton1);
    EXPECT_EQ(SelectedID, "AB21");

    dialog->ClientDataSet1->Cancel();
    dialog->ClientDataSet1->Close();
    // With the data set closed there is no current product, and the AB21 left from the previous
    // click must give way to an empty id.
    dialog->bsSkinButton1Click(dialog->bsSkinButton1);
    EXPECT_EQ(SelectedID, "");
}

TEST_F(StartUp, AFreeQueryWithoutTheProductIdFailsNamingItsLabel) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100"});
    dialog->DoCreate();
    // From here on the server answers with a packet that has PROD_NAME but no PROD_ID. Swapping it
    // after DoCreate leaves start-up undisturbed.
    PacketColumn name{"PROD_NAME", FieldType::String, 50, false, ""};
    PacketWriter writer({name});
    script_.packet = writer.Finish();
    dialog->ClientDataSet1->Close();
    dialog->ClientDataSet1->SetCommandText("SELECT PROD_NAME FROM PRODUCT");
    try {
        dialog->ClientDataSet1->Open();
        ADD_FAILURE() << "opened without PROD_ID";
    } catch (const std::exception& e) {
        // The message names the missing field by its display label, not as PROD_ID.
        EXPECT_EQ(std::string(e.what()), AnsiFromUtf8(u8"ClientDataSet1: Field '商品編號' not found"));
    }
    EXPECT_FALSE(dialog->ClientDataSet1->Active());
    EXPECT_EQ(script_.calls.back().options, 2);  // and the reset went out
}

TEST_F(StartUp, APrefixLengthThatIsNotANumberIsNeverSent) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100"});
    dialog->DoCreate();
    // Marks where start-up's requests end, so that the loop below looks only at what the changed
    // text caused. Resets may go out; if nothing was sent the loop has nothing to check and
    // passes.
    size_t before = script_.calls.size();
    // As a hand-edited settings file would set it.
    EXPECT_THROW(dialog->dxSpinEdit1->SetText("1) OR (1=1"), std::exception);
    for (size_t i = before; i < script_.calls.size(); ++i)
        EXPECT_EQ(script_.calls[i].options, 2) << "sent: " << AnsiFromWide(script_.calls[i].commandText);
    EXPECT_FALSE(dialog->ClientDataSet2->Active());  // as if the server had refused the query
    EXPECT_TRUE(dialog->ClientDataSet1->Active());   // the products stay
}
