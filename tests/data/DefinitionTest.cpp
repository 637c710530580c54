// The data components as a dialog definition stores them: fixed fields nested in their data
// set, references by name, handlers bound by name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/DefinitionParser.h"
#include "components/Reader.h"
#include "data/ClientDataSet.h"
#include "data/DataClasses.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "platform/CodePage.h"
#include "tests/data/PacketBuilder.h"
#include "tests/data/RecordingServer.h"

namespace {

// Stands in for a form: it is the component the definition's root object is read into and also the
// place where the reader binds names, so the test can check what was bound and called.
class TestRoot : public TComponent, public TDefinitionRoot {
public:
    TestRoot() : TComponent(nullptr) {}
    void BindMember(const std::string& name, TComponent* component) override { members[name] = component; }
    // Every name gets a handler, so none can be missing. The name is captured by value but the log
    // through this, so the root must outlive any component holding the handler. A call with
    // ClientDataSet1 as sender logs "ClientDataSet1AfterOpen(ClientDataSet1)".
    TNotifyEvent FindHandler(const std::string& name) override {
        return [this, name](TComponent* sender) { calls.push_back(name + "(" + sender->Name() + ")"); };
    }
    std::map<std::string, TComponent*> members;
    std::vector<std::string> calls;
};

// ClientDataSet1 names DCOMConnection1 before that object appears, so its reference can be
// resolved only once the later object has been read.
const char* kDefinition = R"(
object FormSearch: TFormSearch
  object ClientDataSet1: TClientDataSet
    Aggregates = <>
    Params = <>
    ProviderName = 'DataSetProvider1'
    RemoteServer = DCOMConnection1
    AfterOpen = ClientDataSet1AfterOpen
    AfterScroll = ClientDataSet1AfterScroll
    object ClientDataSet1PROD_ID: TStringField
      DisplayLabel = '商品編號'
      FieldName = 'PROD_ID'
      Required = True
    end
    object ClientDataSet1PACK1_QTY: TFloatField
      FieldName = 'PACK1_QTY'
    end
  end
  object DataSource1: TDataSource
    DataSet = ClientDataSet1
  end
  object DCOMConnection1: TRecordingServer
  end
end
)";

TEST(DataDefinition, FieldsJoinTheirDataSetAndReferencesResolve) {
    // The reader gets this list by address, so it is declared first and outlives the reader.
    const ComponentClassList testClasses = {ClassEntry<RecordingServer>("TRecordingServer")};
    TestRoot root;
    TReader reader({&DataComponentClasses(), &testClasses});
    reader.ReadRoot(&root, &root, ParseDefinition(kDefinition));

    // A name that was never bound makes at() throw, which fails the test here.
    auto* products = ComponentAs<TClientDataSet>(root.members.at("ClientDataSet1"));
    auto* server = ComponentAs<RecordingServer>(root.members.at("DCOMConnection1"));
    ASSERT_TRUE(products && server);
    EXPECT_EQ(products->RemoteServer(), server);
    EXPECT_EQ(products->ProviderName(), "DataSetProvider1");
    EXPECT_EQ(ComponentAs<TDataSource>(root.members.at("DataSource1"))->DataSet(), products);
    ASSERT_EQ(products->FieldCount(), 2);
    TField* prodId = products->Fields(0);
    EXPECT_EQ(prodId, root.members.at("ClientDataSet1PROD_ID"));
    EXPECT_EQ(prodId->ClassName(), "TStringField");
    // The definition text is UTF-8 while labels are held in the ANSI code page, so the expected
    // value is converted too.
    EXPECT_EQ(prodId->DisplayLabel(), AnsiFromUtf8("商品編號"));
    EXPECT_TRUE(prodId->Required());
    EXPECT_EQ(products->Fields(1)->DataType(), FieldType::Float);

    // The answer must be queued before Open, because the recording server throws when it has none.
    // The columns carry the names and types of the two defined fields.
    server->Answer(BuildPacket({Column("PROD_ID", FieldType::String, 20), Column("PACK1_QTY", FieldType::Float)},
                               {{std::string("A1"), 1.0}}));
    products->Open();
    // Comparing the whole list checks the order and that each event fired exactly once.
    EXPECT_EQ(root.calls, (std::vector<std::string>{"ClientDataSet1AfterOpen(ClientDataSet1)",
                                                    "ClientDataSet1AfterScroll(ClientDataSet1)"}));
}

}  // namespace
