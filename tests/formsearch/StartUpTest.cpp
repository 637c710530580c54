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
#include "tests/appserver/TestAppServer.h"
#include "tests/formsearch/RecordingServerFixture.h"
#include "tests/support/TimerScript.h"

namespace {

class StartUp : public RecordingServerFixture {};

}  // namespace

TEST_F(StartUp, ProbeThenCatalogueWithTheRecordsLabelsThenTheListClosesAgain) {
    for (size_t rows : {size_t(3), size_t(0)}) {  // an empty table still gives the whole catalogue
        script_.calls.clear();
        auto dialog = BuildDialog();
        script_.packet = ProductPacket(dialog->ClientDataSet1, std::vector<std::string>(rows, "A100"));
        dialog->DoCreate();

        ASSERT_EQ(script_.calls.size(), 2u);
        EXPECT_EQ(script_.calls[0].provider, L"DataSetProvider1");
        EXPECT_EQ(script_.calls[0].count, -1);
        EXPECT_EQ(script_.calls[0].options, 1);
        EXPECT_EQ(Texts()[0], "SELECT First 10 Skip 0 * FROM PRODUCT");
        EXPECT_EQ(script_.calls[1].count, 0);  // the reset as the product list closes
        EXPECT_EQ(script_.calls[1].options, 2);
        EXPECT_FALSE(dialog->ClientDataSet1->Active());

        TClientDataSet* catalogue = dialog->CDS_Field;
        ASSERT_TRUE(catalogue->Active());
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
        EXPECT_EQ(dialog->bsSkinComboBox2->ItemIndex(), -1);
        EXPECT_EQ(CurrentField, "PROD_ID");
        EXPECT_EQ(TableName, "PRODUCT");
        EXPECT_EQ(FirstCount, 10);
        EXPECT_EQ(SkipCount, 0);
    }
}

TEST_F(StartUp, ARefusedProbeIsShownAndTheDialogStillOpens) {
    auto dialog = BuildDialog();
    script_.refuse = true;
    script_.refusal = L"no such table: PRODUCT";
    std::string shown;
    TimerScript script({[&] {
        HWND box = FindErrorBox();
        ASSERT_NE(box, nullptr);
        shown = ErrorBoxMessage(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }});
    dialog->DoCreate();
    EXPECT_EQ(shown, "no such table: PRODUCT.");
    EXPECT_FALSE(dialog->ClientDataSet1->Active());
    EXPECT_FALSE(dialog->CDS_Field->Active());
    EXPECT_TRUE(dialog->bsSkinComboBox1->Items().empty());
    EXPECT_TRUE(dialog->bsSkinComboBox2->Items().empty());
    ASSERT_GE(script_.calls.size(), 2u);
    EXPECT_EQ(script_.calls.back().options, 2);  // a refused open still sends the reset
}

TEST_F(StartUp, OkConfirmsFieldZeroOfTheCurrentProductOrNothing) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100", "AB20"});
    dialog->DoCreate();

    dialog->bsSkinButton1Click(dialog->bsSkinButton1);  // the product list is closed after start-up
    EXPECT_EQ(SelectedID, "");
    EXPECT_EQ(dialog->ModalResult(), mrOk);

    dialog->SetModalResult(mrNone);
    dialog->ClientDataSet1->Open();
    dialog->ClientDataSet1->Next();
    dialog->bsSkinButton1Click(dialog->bsSkinButton1);
    EXPECT_EQ(SelectedID, "AB20");

    dialog->ClientDataSet1->Edit();  // a grid editing the row in place
    dialog->ClientDataSet1->Fields(0)->SetAsString("AB21");
    dialog->bsSkinButton1Click(dialog->bsSkinButton1);
    EXPECT_EQ(SelectedID, "AB21");
}

TEST_F(StartUp, AFreeQueryWithoutTheProductIdFailsNamingItsLabel) {
    auto dialog = BuildDialog();
    script_.packet = ProductPacket(dialog->ClientDataSet1, {"A100"});
    dialog->DoCreate();
    PacketColumn name{"PROD_NAME", FieldType::String, 50, false, ""};
    PacketWriter writer({name});
    script_.packet = writer.Finish();
    dialog->ClientDataSet1->Close();
    dialog->ClientDataSet1->SetCommandText("SELECT PROD_NAME FROM PRODUCT");
    try {
        dialog->ClientDataSet1->Open();
        ADD_FAILURE() << "opened without PROD_ID";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), AnsiFromUtf8(u8"ClientDataSet1: Field '商品編號' not found"));
    }
    EXPECT_FALSE(dialog->ClientDataSet1->Active());
    EXPECT_EQ(script_.calls.back().options, 2);  // and the reset went out
}
