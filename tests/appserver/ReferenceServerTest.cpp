// End to end: the probe query through TDCOMConnection and TClientDataSet to the reference
// server (a private copy of OmbrixServer.dll on a small sample database, its class object
// registered for this process only).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appserver/DCOMConnection.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "server/com/ServerIds.h"
#include "tests/server/ServerTestSupport.h"
#include "tools/sampledb/SampleDb.h"

namespace {

// Each test gets its own folder, with the server library, its settings and its database side by
// side. The class object comes straight from the loaded library and is registered with COM by
// hand, so the connection can find it by class identifier without a registry entry.
class ReferenceServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        const std::wstring dll = folder.Path() + L"OmbrixServer.dll";
        ASSERT_TRUE(::CopyFileW(BuiltServerDll().c_str(), dll.c_str(), FALSE));
        SampleDbOptions options;
        options.rows = 25;
        MakeSampleDatabase(Utf8FromWide(folder.Path() + L"products.db"), options);
        // Over the test bed's database when there is one, with the same rows.
        std::string connection = TestConnection(options.rows);
        // Written before the library is loaded. The Connection line is added only when
        // TestConnection gave a text; otherwise the settings name just the sample database.
        WriteTextFile(folder.Path() + L"OmbrixServer.ini",
                      "[Server]\r\nDatabase=products.db\r\n" +
                          (connection.empty() ? std::string() : "Connection=" + connection + "\r\n"));
        module = ::LoadLibraryW(dll.c_str());
        ASSERT_NE(module, nullptr);
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = reinterpret_cast<GetClassObject>(::GetProcAddress(module, "DllGetClassObject"));
        ASSERT_NE(get, nullptr);
        ASSERT_EQ(get(CLSID_OmbrixCore, IID_IClassFactory, factory.OutVoid()), S_OK);
        ASSERT_EQ(::CoRegisterClassObject(CLSID_OmbrixCore, factory.Get(), CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    void TearDown() override {
        // The order matters: components release their server objects, then the registration and
        // the factory go, and only then is the library unloaded. Unloading it earlier would leave
        // interface pointers into code that is no longer mapped.
        owner.reset();
        // The test framework runs TearDown even when an assertion stopped SetUp halfway, so the
        // cookie and the module may still be unset.
        if (cookie) ::CoRevokeClassObject(cookie);
        factory.Reset();
        if (module) ::FreeLibrary(module);
        ::CoUninitialize();
    }

    TempFolder folder;
    HMODULE module = nullptr;
    ComPtr<IClassFactory> factory;
    DWORD cookie = 0;
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
};

TEST_F(ReferenceServer, ProbeQueryBringsTenRowsOfFiftyNineColumns) {
    auto* connection = TComponent::Create<TDCOMConnection>(owner.get());
    connection->SetName("DCOMConnection1");
    connection->SetServerGUID(AnsiFromWide(kOmbrixCoreClsidText));
    connection->SetConnected(true);
    auto* products = TComponent::Create<TClientDataSet>(owner.get());
    products->SetName("ClientDataSet1");
    products->SetProviderName("DataSetProvider1");
    products->SetRemoteServer(connection);

    // The sample table has 25 rows, so a count of 10 shows that the row limit in the statement was
    // applied.
    products->SetCommandText("SELECT First 10 Skip 0 * FROM PRODUCT");
    products->Open();
    EXPECT_EQ(products->RecordCount(), 10);
    ASSERT_EQ(products->FieldCount(), 59);
    // Each test of a type adds 0 or 1. The expected sums 44 + 10 + 5 give 59, the full number of
    // columns, so a column whose type fell outside the three groups would show up.
    int texts = 0, floats = 0, integers = 0;
    for (TField* field : products->FieldList()) {
        texts += IsTextType(field->DataType());
        floats += IsFloatType(field->DataType());
        integers += IsIntegerType(field->DataType());
    }
    EXPECT_EQ(texts, 44);
    EXPECT_EQ(floats, 10);
    EXPECT_EQ(integers, 5);
    EXPECT_EQ(products->Fields(0)->FieldName(), "PROD_ID");
    EXPECT_EQ(products->Fields(0)->AsString(), SampleProductId(0));

    // The catalogue takes the whole packet; a locate finds a product of the probe.
    auto* catalogue = TComponent::Create<TClientDataSet>(owner.get());
    // This data set has no provider and no connection; its columns come from the packet alone.
    catalogue->SetData(products->Data());
    EXPECT_EQ(catalogue->FieldCount(), 59);
    EXPECT_TRUE(products->Locate("PROD_ID", SampleProductId(7), {}));
    // Sample ids count from 0 and record numbers from 1, so the product with id 7 is record 8.
    EXPECT_EQ(products->RecNo(), 8);

    // A text the server refuses: its own words, and the list stays closed.
    products->Close();
    // The last argument of SUBSTR is missing after the comma, which makes the statement a syntax
    // error.
    products->SetCommandText("SELECT SUBSTR(PROD_ID,1,) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,)");
    try {
        products->Open();
        ADD_FAILURE() << "the server took it";
    } catch (const Exception& e) {
        // The wording belongs to the database behind the server, so the test only asks that some
        // text arrives.
        EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_FALSE(products->Active());
}

}  // namespace
