// The DCOM connection through real COM: a server object registered in this process, reached by
// class identifier, called through IAppServer's vtable or late-bound through IDispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appserver/AppServerClasses.h"
#include "appserver/DCOMConnection.h"
#include "components/DefinitionParser.h"
#include "components/Reader.h"
#include "data/ClientDataSet.h"
#include "data/DataPacket.h"
#include "data/StringField.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "server/packet/PacketWriter.h"
#include "tests/appserver/TestAppServer.h"
#include "tests/support/FailureOf.h"

namespace {

// {6B0E58A1-3C2D-4E7F-9A10-5D2C7B8E9F01}
const CLSID kTestServerClsid = {0x6B0E58A1, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x2C, 0x7B, 0x8E, 0x9F, 0x01}};
// The text form of kTestServerClsid, as SetServerGUID takes a string. The two must stay equal, or
// the connection would ask COM for a class that nobody registered.
const char* kTestServerGuid = "{6B0E58A1-3C2D-4E7F-9A10-5D2C7B8E9F01}";

// One row with one text column. The value mixes a Chinese character with ASCII, so reading it back
// also covers the conversion from the packet's text to the ANSI code page.
std::vector<uint8_t> OneProductPacket() {
    PacketColumn id;
    id.name = "PROD_ID";
    id.size = 20;
    PacketWriter writer({id});
    writer.BeginRow();
    writer.AddText(u8"乙A100");
    return writer.Finish();
}

class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // Multiple use keeps the class object available after the first connection; the tests
        // connect several times on this single registration.
        ASSERT_EQ(::CoRegisterClassObject(kTestServerClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          &cookie),
                  S_OK);
        script.packet = OneProductPacket();
        // Owns both components created below, so the raw pointers in the fixture are valid only
        // until this is reset.
        owner = std::make_unique<TComponent>(nullptr);
        connection = TComponent::Create<TDCOMConnection>(owner.get());
        connection->SetName("DCOMConnection1");
        products = TComponent::Create<TClientDataSet>(owner.get());
        products->SetName("ClientDataSet1");
        products->SetProviderName("DataSetProvider1");
        products->SetRemoteServer(connection);
    }
    void TearDown() override {
        // The components go first, so that a connection still open releases its server object
        // while the class object and COM are still there.
        owner.reset();
        ::CoRevokeClassObject(cookie);
        ::CoUninitialize();
    }

    // The factory and the server objects it makes keep a reference to this, so it is declared
    // ahead of the factory, and a change made by a test takes effect in objects that already
    // exist.
    ServerScript script;
    TestAppServerFactory factory{script};
    DWORD cookie = 0;
    std::unique_ptr<TComponent> owner;
    TDCOMConnection* connection = nullptr;
    TClientDataSet* products = nullptr;
};

TEST_F(Connection, OpenAndResetGoThroughTheServerWithTheirArguments) {
    // The same expectations run over both call paths, so the arguments must arrive identically
    // through the vtable and through Invoke.
    for (bool dispatchOnly : {false, true}) {
        SCOPED_TRACE(dispatchOnly ? "late-bound" : "vtable");
        script.dispatchOnly = dispatchOnly;
        // Emptied for each pass, because the exact count of two calls below covers one pass only.
        script.calls.clear();
        connection->SetServerGUID(kTestServerGuid);
        connection->SetServerName("Not.Used.When.A.Guid.Is.Set");
        connection->SetConnected(true);
        EXPECT_EQ(script.liveObjects, 1);

        // The Chinese literal starts as ANSI text here and must reach the server as the same
        // characters in UTF-16, which the commandText check below compares.
        const std::string command = AnsiFromUtf8(u8"SELECT * FROM PRODUCT WHERE PROD_NAME='蘋果'");
        products->SetCommandText(command);
        products->Open();
        EXPECT_EQ(products->Fields(0)->AsString(), AnsiFromUtf8(u8"乙A100"));
        products->Close();

        ASSERT_EQ(script.calls.size(), 2u);
        const ServerCall& open = script.calls[0];
        EXPECT_EQ(open.provider, L"DataSetProvider1");
        EXPECT_EQ(open.count, -1);
        EXPECT_EQ(open.options, 1);
        EXPECT_EQ(open.commandText, WideFromUtf8(u8"SELECT * FROM PRODUCT WHERE PROD_NAME='蘋果'"));
        // The variant types are checked because a null and an empty variant are different on the
        // wire: the open passes VT_NULL for its parameters, the reset VT_EMPTY.
        EXPECT_EQ(open.paramsType, VT_NULL);
        EXPECT_EQ(open.ownerDataType, VT_EMPTY);
        const ServerCall& reset = script.calls[1];
        EXPECT_EQ(reset.provider, L"DataSetProvider1");
        EXPECT_EQ(reset.count, 0);
        EXPECT_EQ(reset.options, 2);
        EXPECT_EQ(reset.commandText, L"");
        EXPECT_EQ(reset.paramsType, VT_EMPTY);
        EXPECT_EQ(reset.ownerDataType, VT_EMPTY);

        connection->SetConnected(false);  // releases the object
        EXPECT_FALSE(connection->Connected());
        EXPECT_EQ(script.liveObjects, 0);
    }
}

TEST_F(Connection, RefusalCarriesTheServerDescription) {
    // The first text has quotes and Chinese characters that must survive the way back. The second
    // is empty, and the failure must then have an empty message too, not a substitute text.
    const std::wstring descriptions[] = {
        WideFromUtf8(u8"near \"Skip\": syntax error -- 查詢失敗, every word"),
        L"",
    };
    connection->SetServerGUID(kTestServerGuid);
    for (bool dispatchOnly : {false, true}) {
        for (const std::wstring& description : descriptions) {
            SCOPED_TRACE(dispatchOnly ? "late-bound" : "vtable");
            script.dispatchOnly = dispatchOnly;
            script.refuse = true;
            script.refusal = description;
            script.calls.clear();
            // Drops the server object of the previous round. The Open below connects again by
            // itself, and the new object is asked for its interfaces under the current
            // dispatchOnly setting.
            connection->SetConnected(false);
            EXPECT_EQ(FailureOf([&] { products->Open(); }), AnsiFromWide(description));
            EXPECT_FALSE(products->Active());
            // The script refuses the open but not a call with options 2, so the reset that follows
            // the failure is still recorded.
            ASSERT_EQ(script.calls.size(), 2u);  // the open and its reset
            EXPECT_EQ(script.calls[1].options, 2);
        }
    }
}

TEST_F(Connection, IdentityFailuresAreWordedBySystemOrComponent) {
    // Neither a name nor a GUID is set yet, so the component reports this in its own words, with
    // its own name in the message.
    EXPECT_EQ(FailureOf([&] { connection->SetConnected(true); }),
              "Cannot connect, DCOMConnection1 must contain a valid ServerName or ServerGUID");

    connection->SetServerName("Vandrel.NoSuchServer");
    // Whatever the system says for the code ("Invalid class string" on Windows; Wine 8 has no
    // text for it, so the platform names the code).
    EXPECT_EQ(FailureOf([&] { connection->SetConnected(true); }), SystemErrorText(static_cast<DWORD>(CO_E_CLASSSTRING)));

    // Well formed but not registered. The unknown ServerName is still set, and using it would give
    // CO_E_CLASSSTRING again, so the different code also shows that the GUID takes precedence.
    connection->SetServerGUID("{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(FailureOf([&] { connection->SetConnected(true); }),
              SystemErrorText(static_cast<DWORD>(REGDB_E_CLASSNOTREG)));

    connection->SetServerGUID("not a guid");
    EXPECT_EQ(FailureOf([&] { connection->SetConnected(true); }),
              SystemErrorText(static_cast<DWORD>(CO_E_CLASSSTRING)));

    // Here the class is found and an object is created, but its QueryInterface refuses IDispatch.
    // The count of live objects must return to 0, or the failed connection would have leaked a
    // reference.
    script.noDispatch = true;  // the object must support IDispatch
    connection->SetServerGUID(kTestServerGuid);
    EXPECT_EQ(FailureOf([&] { connection->SetConnected(true); }), SystemErrorText(static_cast<DWORD>(E_NOINTERFACE)));
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(script.liveObjects, 0);
}

TEST_F(Connection, StoredAsConnectedItConnectsOnceReferencesAreResolved) {
    // The least a reader needs as a root: members are not bound, and each handler name resolves to
    // an empty event.
    struct Root : TComponent, TDefinitionRoot {
        Root() : TComponent(nullptr) {}
        void BindMember(const std::string&, TComponent*) override {}
        TNotifyEvent FindHandler(const std::string&) override { return {}; }
    };
    // Connected stands before ServerGUID on purpose. A connection made as soon as that property is
    // read would have no identity yet, so it has to wait until the rest has been read.
    const std::string definition = std::string(R"(
object FormSearch: TFormSearch
  object DCOMConnection1: TDCOMConnection
    Connected = True
    LoginPrompt = False
    ServerGUID = ')") + kTestServerGuid + R"('
    ServerName = 'Ombrix.OmbrixCore'
  end
end
)";
    {
        // The inner scope destroys this root and its connection before the live objects are
        // counted again.
        Root root;
        TReader reader({&AppServerComponentClasses()});
        reader.ReadRoot(&root, &root, ParseDefinition(definition));
        auto* stored = ComponentAs<TDCOMConnection>(root.FindComponent("DCOMConnection1"));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->Connected());
        EXPECT_EQ(stored->ServerName(), "Ombrix.OmbrixCore");
        EXPECT_EQ(script.liveObjects, 1);
    }
    EXPECT_EQ(script.liveObjects, 0);  // destroying it releases the server

    ::CoRevokeClassObject(cookie);  // now nothing answers that class
    // TearDown revokes whatever is stored here, and the old registration is already gone.
    cookie = 0;
    Root root;
    TReader reader({&AppServerComponentClasses()});
    // The connection is attempted inside ReadRoot, so its failure must come out of that call and
    // not be swallowed while loading.
    EXPECT_EQ(FailureOf([&] { reader.ReadRoot(&root, &root, ParseDefinition(definition)); }),
              SystemErrorText(static_cast<DWORD>(REGDB_E_CLASSNOTREG)));
}

}  // namespace
