// The dialog's start-up and OK over a recording application server: a real COM object
// registered in this process, whose class identifier replaces the server identity stored in
// the dialog's own definition.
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
#include "tests/support/TimerScript.h"

namespace {

// {6A0C5D41-3B7E-4D1C-9E55-5E0B2D7A9F10}
const CLSID kRecordingServer = {0x6a0c5d41, 0x3b7e, 0x4d1c, {0x9e, 0x55, 0x5e, 0x0b, 0x2d, 0x7a, 0x9f, 0x10}};
const char kRecordingServerGuid[] = "{6A0C5D41-3B7E-4D1C-9E55-5E0B2D7A9F10}";

std::string DefinitionOnRecordingServer() {
    std::string text = TFormSearch::DefinitionText();
    const std::string stored = "ServerGUID = ''";
    text.replace(text.find(stored), stored.size(), std::string("ServerGUID = '") + kRecordingServerGuid + "'");
    return text;
}

// A result with the columns of the product record, as the table declares them.
std::vector<uint8_t> ProductPacket(TClientDataSet* productList, const std::vector<std::string>& ids) {
    std::vector<PacketColumn> columns;
    for (TField* field : productList->FieldList()) {
        PacketColumn column;
        column.name = field->FieldName();
        column.type = field->DataType();
        column.size = field->Size();
        column.required = field->Required();
        columns.push_back(column);
    }
    PacketWriter writer(columns);
    for (const std::string& id : ids) {
        writer.BeginRow();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i == 0) writer.AddText(id);
            else writer.AddNull();
        }
    }
    return writer.Finish();
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        InitializeLibrary();
        ASSERT_EQ(::CoRegisterClassObject(kRecordingServer, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          &cookie_),
                  S_OK);
    }
    void TearDown() override {
        ::CoRevokeClassObject(cookie_);
        FinalizeLibrary();
        ::CoUninitialize();
    }

    // The dialog built but not yet started, so the test can prepare the server's answers from
    // the dialog's own product record.
    std::unique_ptr<TFormSearch> Build() {
        return std::unique_ptr<TFormSearch>(TComponent::Create<TFormSearch>(nullptr, DefinitionOnRecordingServer()));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ServerCall& call : script_.calls) texts.push_back(AnsiFromWide(call.commandText));
        return texts;
    }

    ServerScript script_;
    TestAppServerFactory factory_{script_};
    DWORD cookie_ = 0;
};

}  // namespace

TEST_F(StartUp, ProbeThenCatalogueWithTheRecordsLabelsThenTheListClosesAgain) {
    for (size_t rows : {size_t(3), size_t(0)}) {  // an empty table still gives the whole catalogue
        script_.calls.clear();
        auto dialog = Build();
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
        EXPECT_EQ(TableName, "PRODUCT");
        EXPECT_EQ(FirstCount, 10);
        EXPECT_EQ(SkipCount, 0);
    }
}

TEST_F(StartUp, ARefusedProbeIsShownAndTheDialogStillOpens) {
    auto dialog = Build();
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
    ASSERT_GE(script_.calls.size(), 2u);
    EXPECT_EQ(script_.calls.back().options, 2);  // a refused open still sends the reset
}

TEST_F(StartUp, OkConfirmsFieldZeroOfTheCurrentProductOrNothing) {
    auto dialog = Build();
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
