// Data sources and links: what a grid and the search edit see of a data set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataLink.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "data/FieldDataLink.h"
#include "platform/Exception.h"
#include "tests/data/PacketBuilder.h"
#include "tests/data/RecordingServer.h"

namespace {

// A link that writes down every notification, as a grid would receive them.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> seen;

protected:
    void ActiveChanged() override { seen.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { seen.push_back(Editing() ? "editing" : "browsing"); }
    void DataSetScrolled(int distance) override { seen.push_back("scrolled " + std::to_string(distance)); }
    void DataSetChanged() override { seen.push_back("changed"); }
    void RecordChanged(TField* field) override { seen.push_back(field ? "field " + field->FieldName() : "record"); }
    void LayoutChanged() override { seen.push_back("layout"); }
};

// What the search edit does with its field data link: show the field's text, or nothing.
struct ShownText {
    TFieldDataLink link;
    std::string text = "SearchEdit1";
    int reactions = 0;

    explicit ShownText(TComponent* control) {
        link.Control = control;
        link.OnDataChange = [this] {
            ++reactions;
            TField* field = link.Field();
            text = !field ? std::string() : link.CanModify() ? field->Text() : field->DisplayText();
        };
    }
};

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<TComponent>(nullptr);
        server = TComponent::Create<RecordingServer>(owner.get());
        products = TComponent::Create<TClientDataSet>(owner.get());
        products->SetName("ClientDataSet1");
        products->SetProviderName("DataSetProvider1");
        products->SetRemoteServer(server);
        source = TComponent::Create<TDataSource>(owner.get());
        source->SetName("DataSource1");
        source->SetDataSet(products);
        edit = TComponent::Create<TComponent>(owner.get());
        edit->SetName("SearchEdit1");
    }

    void Reload(const std::vector<Row>& rows) {
        products->Close();
        server->Answer(BuildPacket(ProductColumns(), rows));
        products->Open();
    }

    std::unique_ptr<TComponent> owner;
    RecordingServer* server = nullptr;
    TClientDataSet* products = nullptr;
    TDataSource* source = nullptr;
    TComponent* edit = nullptr;
};

const std::vector<Row> kRows = {
    {std::string("A100"), std::string("Apple"), 1.5, 1},
    {std::string("AB20"), std::string("Banana"), 2.0, 2},
};

TEST_F(Links, GridLinkSeesOpenMovesEditsAndClose) {
    RecordingLink grid;
    grid.SetDataSource(source);
    EXPECT_TRUE(grid.seen.empty());  // closed data set: nothing to tell

    Reload(kRows);
    products->Next();
    products->Locate("PROD_ID", "AB20", {});
    products->Edit();
    products->FieldByName("PROD_NAME")->SetAsString("Kiwi");
    products->Post();
    products->Append();
    products->Cancel();
    products->Fields(1)->SetDisplayLabel("Name");
    products->Close();
    const std::vector<std::string> expected = {
        "active",     "scrolled 1", "scrolled 0", "editing", "field PROD_NAME", "browsing", "record",
        "editing",    "changed",    "browsing",   "changed", "layout",         "inactive",
    };
    EXPECT_EQ(grid.seen, expected);

    grid.seen.clear();
    grid.SetDataSource(nullptr);
    Reload(kRows);
    EXPECT_TRUE(grid.seen.empty());  // a detached link hears nothing
}

TEST_F(Links, FieldLinkFollowsTheFieldAcrossReloads) {
    ShownText search(edit);
    search.link.SetDataSource(source);
    Reload(kRows);
    EXPECT_EQ(search.reactions, 0);  // opening with no field bound calls nothing
    products->Next();
    EXPECT_EQ(search.reactions, 1);  // a move does, and shows nothing
    EXPECT_EQ(search.text, "");

    search.link.SetFieldName("PROD_ID");
    EXPECT_EQ(search.text, "AB20");
    EXPECT_EQ(search.link.Field(), products->FieldByName("PROD_ID"));

    int before = search.reactions;
    Reload(kRows);  // lost at the close, found at the open: two reactions
    EXPECT_EQ(search.reactions, before + 2);
    EXPECT_EQ(search.text, "A100");
    products->Close();
    EXPECT_EQ(search.text, "");
    EXPECT_EQ(search.link.Field(), nullptr);

    // A name set while closed is recorded and bound at the next open.
    search.link.SetFieldName("PROD_NAME");
    EXPECT_EQ(search.link.FieldName(), "PROD_NAME");
    server->Answer(BuildPacket(ProductColumns(), kRows));
    products->Open();
    EXPECT_EQ(search.text, "Apple");

    // An edit of the bound field shows at once; of another field, not.
    products->Edit();
    before = search.reactions;
    products->FieldByName("SAFE_DAY")->SetAsInteger(5);
    EXPECT_EQ(search.reactions, before);
    products->FieldByName("PROD_NAME")->SetAsString("Kiwi");
    EXPECT_EQ(search.text, "Kiwi");
    products->Cancel();
    EXPECT_EQ(search.text, "Apple");
}

TEST_F(Links, FieldLinkRefusesANameTheOpenDataSetLacks) {
    ShownText search(edit);
    search.link.SetDataSource(source);
    search.link.SetFieldName("PROD_ID");
    Reload(kRows);
    EXPECT_EQ(search.text, "A100");
    const int before = search.reactions;
    try {
        search.link.SetFieldName("NOPE");
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "SearchEdit1: Field 'NOPE' not found");
    }
    EXPECT_EQ(search.link.FieldName(), "NOPE");
    EXPECT_EQ(search.link.Field(), nullptr);
    EXPECT_EQ(search.reactions, before);  // the text keeps its old value
    EXPECT_EQ(search.text, "A100");
    products->Next();
    EXPECT_EQ(search.text, "");
}

TEST_F(Links, CanModifyFollowsLinkAndField) {
    ShownText search(edit);
    search.link.SetDataSource(source);
    search.link.SetFieldName("PACK1_QTY");
    Reload(kRows);
    EXPECT_TRUE(search.link.CanModify());
    search.link.SetReadOnly(true);
    EXPECT_FALSE(search.link.CanModify());
    EXPECT_FALSE(search.link.Edit());
    EXPECT_EQ(products->State(), TDataSetState::dsBrowse);
    search.link.SetReadOnly(false);
    products->FieldByName("PACK1_QTY")->SetReadOnly(true);
    EXPECT_FALSE(search.link.CanModify());
    products->FieldByName("PACK1_QTY")->SetReadOnly(false);
    EXPECT_TRUE(search.link.Edit());
    EXPECT_EQ(products->State(), TDataSetState::dsEdit);
}

TEST_F(Links, DataSourceDestroyedFirstLetsGoOfTheDataSetThenOfTheLinks) {
    ShownText search(edit);
    search.link.SetDataSource(source);
    search.link.SetFieldName("PROD_ID");
    RecordingLink grid;
    grid.SetDataSource(source);
    Reload(kRows);
    EXPECT_EQ(search.text, "A100");

    TComponent::Free(source);
    EXPECT_EQ(search.text, "");  // the edit saw the data set go
    EXPECT_EQ(search.link.DataSource(), nullptr);
    EXPECT_EQ(grid.seen.back(), "inactive");
    EXPECT_EQ(grid.DataSource(), nullptr);
    EXPECT_TRUE(products->Active());  // the data set itself stays open
    products->Next();                 // and reaches no freed data source
}

TEST_F(Links, DataSetDestroyedFirstIsForgotten) {
    ShownText search(edit);
    search.link.SetDataSource(source);
    search.link.SetFieldName("PROD_ID");
    Reload(kRows);
    TComponent::Free(products);
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(search.text, "");
    EXPECT_EQ(search.link.Field(), nullptr);
    EXPECT_EQ(server->Resets(), 0u);  // destroyed, not closed by the program
}

}  // namespace
