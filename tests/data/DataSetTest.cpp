// Fields, data sets and the client data set over real packets from a recording server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/FloatField.h"
#include "data/IntegerField.h"
#include "data/StringField.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/data/PacketBuilder.h"
#include "tests/data/RecordingServer.h"
#include "tests/support/FailureOf.h"

namespace {

// The literals here are UTF-8, while fields and messages carry code page text, so an expected text
// with Chinese characters has to pass through this before it is compared.
std::string Ansi(const char* utf8) { return AnsiFromUtf8(utf8); }

// The product list as the dialog defines it, cut down to four fixed fields.
class ProductList : public ::testing::Test {
protected:
    // The order of the AddField calls sets the field positions the tests use as plain numbers:
    // PROD_ID 0, PROD_NAME 1, PACK1_QTY 2, SAFE_DAY 3. Adding a field anywhere but at the end
    // shifts those numbers. PROD_ID is required, which the failing Post in EditingInPlace depends
    // on.
    void SetUp() override {
        owner = std::make_unique<TComponent>(nullptr);
        server = TComponent::Create<RecordingServer>(owner.get());
        server->SetName("DCOMConnection1");
        products = TComponent::Create<TClientDataSet>(owner.get());
        products->SetName("ClientDataSet1");
        products->SetProviderName("DataSetProvider1");
        products->SetRemoteServer(server);
        prodId = AddField<TStringField>("PROD_ID", Ansi("商品編號"));
        prodId->SetRequired(true);
        prodName = AddField<TStringField>("PROD_NAME", Ansi("品名"));
        packQty = AddField<TFloatField>("PACK1_QTY", "");
        safeDay = AddField<TIntegerField>("SAFE_DAY", "");
    }

    // Makes a fixed field, one that belongs to the data set before any packet arrives and stays
    // when it closes. An empty label makes DisplayLabel fall back to the field name.
    template <typename T>
    T* AddField(const char* name, const std::string& label) {
        T* field = TComponent::Create<T>(owner.get());
        field->SetFieldName(name);
        field->SetDisplayLabel(label);
        field->SetDataSet(products);
        return field;
    }

    // The answer has to be handed to the server first, because Open sends its request and binds
    // the packet within the call.
    void OpenWith(const std::vector<Row>& rows, const std::string& command = "SELECT * FROM PRODUCT") {
        server->Answer(BuildPacket(ProductColumns(), rows));
        products->SetCommandText(command);
        products->Open();
    }

    // Installs handlers that append to the shared event list. Tests that don't care about the
    // events of the open call this after OpenWith; those that check them call it before.
    void Record(TDataSet* dataSet) {
        dataSet->BeforeOpen = [this](TComponent*) { events.push_back("BeforeOpen"); };
        dataSet->AfterOpen = [this](TComponent*) { events.push_back("AfterOpen"); };
        dataSet->AfterClose = [this](TComponent*) { events.push_back("AfterClose"); };
        dataSet->BeforeScroll = [this](TComponent*) { events.push_back("BeforeScroll"); };
        dataSet->AfterScroll = [this](TComponent*) { events.push_back("AfterScroll"); };
    }

    // Hands over the list and empties it, so that the next expectation starts from nothing.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    // Owns the components that the raw pointers below refer to. Members are destroyed in reverse
    // order, so the event list is gone before the owner frees the data set; this relies on a data
    // set raising no events while it is destroyed, which NoResetAfterNoResetCallOrWhileDestroyed
    // checks.
    std::unique_ptr<TComponent> owner;
    RecordingServer* server = nullptr;
    TClientDataSet* products = nullptr;
    TStringField* prodId = nullptr;
    TStringField* prodName = nullptr;
    TFloatField* packQty = nullptr;
    TIntegerField* safeDay = nullptr;
    std::vector<std::string> events;
};

// The locate tests depend on these values and their order: "AB20" and "ab30" differ in letter
// case, SAFE_DAY holds 1 twice with 12 between, and the last row is null in all but its key.
const std::vector<Row> kFourProducts = {
    {std::string("A100"), std::string("Apple"), 12.5, 1},
    {std::string("AB20"), std::string("Banana"), 3.0, 12},
    {std::string("ab30"), std::string("Cherry"), 0.1, 1},
    {std::string("B100"), std::monostate(), std::monostate(), std::monostate()},
};

TEST_F(ProductList, OpenAsksForEveryRowAndCloseSendsTheReset) {
    OpenWith(kFourProducts, "SELECT First 10 Skip 0 * FROM PRODUCT");
    ASSERT_EQ(server->requests.size(), 1u);
    const RecordedRequest& open = server->requests[0];
    EXPECT_EQ(open.provider, "DataSetProvider1");
    // A count of -1 asks for all rows in one answer; the reset below passes 0.
    EXPECT_EQ(open.count, -1);
    EXPECT_EQ(open.options, 1);
    EXPECT_EQ(open.commandText, "SELECT First 10 Skip 0 * FROM PRODUCT");
    // Open passes Null parameters and the reset passes Empty ones. The two are distinct values and
    // must not be swapped.
    EXPECT_EQ(open.params, TRemoteParams::Null);
    EXPECT_TRUE(products->Active());
    EXPECT_EQ(products->RecordCount(), 4);

    products->Close();
    products->Close();  // closing a closed data set sends nothing more
    ASSERT_EQ(server->requests.size(), 2u);
    const RecordedRequest& reset = server->requests[1];
    EXPECT_EQ(reset.provider, "DataSetProvider1");
    EXPECT_EQ(reset.count, 0);
    EXPECT_EQ(reset.options, 2);
    EXPECT_EQ(reset.commandText, "");
    EXPECT_EQ(reset.params, TRemoteParams::Empty);
}

TEST_F(ProductList, HoldsTheAnswersBytesWhereTheyAreUntilItCloses) {
    OpenWith(kFourProducts);
    ASSERT_EQ(server->answered.size(), 1u);
    {
        // The server keeps a weak pointer to the answer. Locking it makes a temporary owner, and
        // the braces end that owner's life before the close; otherwise the test itself would keep
        // the bytes alive and the expired() check below would fail.
        auto answer = server->answered[0].lock();
        ASSERT_TRUE(answer);
        EXPECT_EQ(products->Packet().Bytes().data(), answer->data()) << "the rows were copied";
    }
    EXPECT_EQ(prodName->AsString(), "Apple");
    products->Close();
    EXPECT_TRUE(server->answered[0].expired()) << "a closed data set still holds its rows";

    // An answer that cannot be bound is let go with the failed open.
    server->Answer(BuildPacket({PacketColumn{"OTHER", FieldType::String, 5, false, ""}}, {}));
    EXPECT_THROW(products->Open(), Exception);
    EXPECT_TRUE(server->answered.back().expired());
}

TEST_F(ProductList, TextsReadAgainAndAgainComeOutRightWhateverTheOrder) {
    // More cells than the converted texts kept, read in orders that make cells share a slot:
    // every read must give the cell's own text, converted to the code page.
    const int kRows = 3000;
    std::vector<Row> rows;
    auto name = [](int i) { return std::string(u8"蘋果汁") + std::to_string(i) + (i % 3 ? u8"號" : ""); };
    // Row numbers make the texts differ, so a text taken from another row shows up at once. Rows
    // divisible by 7 have a null name, which must read as empty even after a neighbour's text was
    // converted.
    for (int i = 0; i < kRows; ++i) rows.push_back({std::to_string(i), i % 7 ? Cell(name(i)) : Cell(), 1.0, i});
    OpenWith(rows);
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < kRows; ++k) {
            // The first pass reads forwards and the second backwards. The third jumps by 1024 and
            // wraps: rows 0, 1024, 2048, 72 and so on. As 1024 and 3000 share the factor 8, it
            // visits 375 different rows eight times over.
            const int i = pass == 0 ? k : pass == 1 ? kRows - 1 - k : (k * 1024) % kRows;
            ASSERT_EQ(products->DisplayTextAt(i, prodName->Index()), i % 7 ? Ansi(name(i).c_str()) : "") << "row " << i;
            ASSERT_EQ(products->DisplayTextAt(i, prodId->Index()), std::to_string(i));
        }
    }
    products->Close();
    // Row 0 had a null name in the first packet, so a text kept from that packet would come out
    // empty here instead of as the new name.
    std::vector<Row> others = {{std::string("X"), std::string(u8"統一"), 1.0, 1}};
    OpenWith(others);
    EXPECT_EQ(products->DisplayTextAt(0, prodName->Index()), Ansi(u8"統一")) << "a new packet reads its own texts";
}

TEST_F(ProductList, NoResetAfterNoResetCallOrWhileDestroyed) {
    server->Answer(BuildPacket(ProductColumns(), kFourProducts, /*noResetCall=*/true));
    products->Open();
    products->Close();
    EXPECT_EQ(server->Resets(), 0u);

    OpenWith(kFourProducts);  // this packet does not say it: the reset is owed again
    products->Close();
    EXPECT_EQ(server->Resets(), 1u);

    OpenWith(kFourProducts);
    Record(products);
    // The data set is still open at this point, so a reset count that stays at 1 shows that
    // destruction sends none. The products pointer dangles from here on and must not be used again
    // in this test.
    TComponent::Free(products);
    EXPECT_EQ(server->Resets(), 1u);
    EXPECT_TRUE(events.empty());  // no events while destroyed
}

TEST_F(ProductList, ResultRules) {
    struct RuleCase {
        const char* what;
        std::vector<PacketColumn> columns;
        std::string failure;  // empty: the open succeeds
    };
    // Starts from a fresh copy of the standard columns, so one case cannot affect another. The
    // index is the column's position, which matches the order of the fixed fields.
    auto withColumn = [](size_t index, PacketColumn column) {
        std::vector<PacketColumn> columns = ProductColumns();
        columns[index] = column;
        return columns;
    };
    std::vector<PacketColumn> withoutProdId = ProductColumns();
    withoutProdId.erase(withoutProdId.begin());
    std::vector<PacketColumn> extraColumn = ProductColumns();
    extraColumn.push_back(Column("SUPPLIER", FieldType::String, 10));
    const RuleCase cases[] = {
        {"missing column, named by its label", withoutProdId, Ansi("ClientDataSet1: Field '商品編號' not found")},
        {"missing column without a label", withColumn(2, Column("PACK2_QTY", FieldType::Float)),
         "ClientDataSet1: Field 'PACK1_QTY' not found"},
        {"float field on an integer column", withColumn(2, Column("PACK1_QTY", FieldType::Integer)),
         "ClientDataSet1: Type mismatch for field 'PACK1_QTY', expecting: Float actual: Integer"},
        {"string field on a float column", withColumn(0, Column("PROD_ID", FieldType::Float)),
         Ansi("ClientDataSet1: Type mismatch for field '商品編號', expecting: String actual: Float")},
        {"integer field on a currency column", withColumn(3, Column("SAFE_DAY", FieldType::Currency)),
         "ClientDataSet1: Type mismatch for field 'SAFE_DAY', expecting: Integer actual: Currency"},
        {"string on fixed-length text", withColumn(0, Column("PROD_ID", FieldType::FixedChar, 20)), ""},
        {"string on GUID", withColumn(1, Column("PROD_NAME", FieldType::Guid, 38)), ""},
        {"string width not compared", withColumn(0, Column("PROD_ID", FieldType::String, 200)), ""},
        {"float on currency", withColumn(2, Column("PACK1_QTY", FieldType::Currency)), ""},
        {"integer on 16-bit", withColumn(3, Column("SAFE_DAY", FieldType::SmallInt)), ""},
        {"integer on unsigned 16-bit", withColumn(3, Column("SAFE_DAY", FieldType::Word)), ""},
        {"integer on auto-increment", withColumn(3, Column("SAFE_DAY", FieldType::AutoInc)), ""},
        {"field names ignore case", withColumn(1, Column("prod_name", FieldType::String, 40)), ""},
        {"extra columns are carried", extraColumn, ""},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the final count of two covers this case alone.
        server->requests.clear();
        server->Answer(BuildPacket(c.columns, {}));
        if (c.failure.empty()) {
            products->Open();
            EXPECT_TRUE(products->Active());
            // Stays at 4 even in the case with a SUPPLIER column: a data set with fixed fields
            // gets no further field for a column nobody defined.
            EXPECT_EQ(products->FieldCount(), 4);
            products->Close();
        } else {
            EXPECT_EQ(FailureOf([&] { products->Open(); }), c.failure);
            EXPECT_FALSE(products->Active());
            // A failed open leaves no field bound. In the PACK1_QTY cases the PROD_ID column
            // itself is present and of the right type, yet its field must read -1 as well.
            EXPECT_EQ(prodId->FieldNo(), -1);
            EXPECT_TRUE(server->LastIsReset());
        }
        // Both branches come to two requests by different routes: on success the open and then the
        // reset from Close, on failure the open and a reset sent from within Open.
        EXPECT_EQ(server->requests.size(), 2u);
    }
}

TEST_F(ProductList, RefusedOpenCarriesTheServerWordsAndStaysClosed) {
    // The server's words must arrive whole, quotes and commas included, and without the
    // "ClientDataSet1: " prefix that the data set puts on its own messages.
    const std::string words = "near \"Skip\": syntax error in SUBSTR(PROD_ID,1,) -- every word";
    server->Refuse(words);
    Record(products);
    EXPECT_EQ(FailureOf([&] { products->Open(); }), words);
    EXPECT_FALSE(products->Active());
    // BeforeOpen runs ahead of the request, so it is seen even though the open fails. AfterOpen
    // and AfterClose are not, as the data set never became open.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"BeforeOpen"}));
    // The refused open has already sent its reset, which is why the Close further down adds no
    // third request.
    ASSERT_EQ(server->requests.size(), 2u);
    EXPECT_TRUE(server->LastIsReset());
    products->Close();  // nothing was opened: nothing is owed
    EXPECT_EQ(server->requests.size(), 2u);
}

TEST_F(ProductList, MissingProviderOrPacketFails) {
    auto* lonely = TComponent::Create<TClientDataSet>(owner.get());
    lonely->SetName("CDS_Field");
    EXPECT_EQ(FailureOf([&] { lonely->Open(); }), "CDS_Field: Missing data provider or data packet");
    // A provider name alone is not enough: there is still no remote server to ask and no packet
    // set from code, so the message stays the same.
    lonely->SetProviderName("DataSetProvider1");
    EXPECT_EQ(FailureOf([&] { lonely->Open(); }), "CDS_Field: Missing data provider or data packet");
    EXPECT_FALSE(lonely->Active());
}

TEST_F(ProductList, FieldValuesAndTexts) {
    EXPECT_EQ(prodId->FullName(), "PROD_ID");
    EXPECT_EQ(prodId->DisplayLabel(), Ansi("商品編號"));
    EXPECT_EQ(packQty->DisplayLabel(), "PACK1_QTY");  // no label reads as the name
    EXPECT_EQ(packQty->Index(), 2);
    EXPECT_EQ(products->Fields(1), prodName);
    EXPECT_EQ(FailureOf([&] { products->Fields(4); }), "List index out of bounds (4)");
    EXPECT_EQ(FailureOf([&] { products->FieldByName("NOPE"); }), "ClientDataSet1: Field 'NOPE' not found");
    EXPECT_TRUE(prodId->IsNull());  // closed: fixed fields exist but read nothing

    OpenWith({{std::string(u8"乙A1"), std::string(u8"蘋果汁"), 12.5, 7},
              {std::string("X"), std::monostate(), 3.0, -2},
              {std::string("Y"), std::string(""), 0.1, 0},
              {std::string("Z"), std::string("z"), std::monostate(), std::monostate()}});
    EXPECT_EQ(prodId->AsString(), Ansi("乙A1"));
    EXPECT_EQ(prodName->DisplayText(), Ansi("蘋果汁"));
    EXPECT_EQ(safeDay->AsInteger(), 7);
    EXPECT_EQ(safeDay->AsFloat(), 7.0);
    // The value 12.5 tells the rules apart: rounding half away from zero gives 13, while
    // truncating or rounding half to even would give 12.
    EXPECT_EQ(packQty->AsInteger(), 13);  // rounded
    const char* floatTexts[] = {"12.5", "3", "0.1", ""};
    const char* integerTexts[] = {"7", "-2", "0", ""};
    // Records are counted from 0 in these calls but from 1 in RecNo. The last row shows that a
    // null number reads as an empty text, while a stored 0 reads as "0".
    for (int record = 0; record < 4; ++record) {
        EXPECT_EQ(products->DisplayTextAt(record, 2), floatTexts[record]);
        EXPECT_EQ(products->EditTextAt(record, 3), integerTexts[record]);
    }
    EXPECT_EQ(products->RecNo(), 1);  // random access moved nothing
    products->Next();
    EXPECT_TRUE(prodName->IsNull());
    EXPECT_EQ(prodName->AsString(), "");
    products->Next();
    EXPECT_FALSE(prodName->IsNull());  // an empty text is not null
    EXPECT_EQ(FailureOf([&] { prodId->AsInteger(); }), "'Y' is not a valid integer value");
}

TEST_F(ProductList, EventOrderOfOpenMovesAndClose) {
    Record(products);
    // The handlers are already in place, so the events of the open are recorded too. AfterScroll
    // comes last, once there is a current row.
    OpenWith(kFourProducts);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll"}));
    EXPECT_TRUE(products->Bof());

    products->Next();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
    products->MoveBy(0);
    products->SetRecNo(2);
    EXPECT_TRUE(TakeEvents().empty());  // the row did not change
    products->Last();
    EXPECT_TRUE(products->Eof());
    products->Next();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));  // only Last moved
    EXPECT_EQ(products->RecNo(), 4);
    products->SetRecNo(1);
    EXPECT_EQ(products->RecNo(), 1);
    products->Prior();
    EXPECT_TRUE(products->Bof());
    // Throws away what SetRecNo and Prior recorded, so that the next check sees the events of
    // Close alone.
    TakeEvents();

    products->Close();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"AfterClose"}));

    OpenWith({});  // no rows: no after-scroll
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(products->IsEmpty());
    EXPECT_TRUE(products->Bof() && products->Eof());
    EXPECT_EQ(products->RecNo(), 0);
}

TEST_F(ProductList, LocateMovesToTheFirstMatchAndRunsTheScrollEvents) {
    OpenWith(kFourProducts);
    Record(products);
    const TLocateOptions search{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    struct Step {
        const char* text;
        bool found;
        int recNo;  // after the step
    };
    // Typing "abc" into the search box and deleting back to "a".
    const Step typing[] = {{"a", true, 1}, {"ab", true, 2}, {"abc", false, 2}, {"ab", true, 2}, {"a", true, 1},
                           {"B", true, 4}, {"", true, 1}};
    // The search begins at the first row, not at the current one: after "ab" has moved to row 2,
    // "a" goes back to row 1. A miss such as "abc" leaves the row where it was, and an empty text
    // matches the first row.
    for (const Step& step : typing) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(products->Locate("PROD_ID", step.text, search), step.found);
        EXPECT_EQ(products->RecNo(), step.recNo);
        // BeforeScroll is raised before the outcome is known, so a miss records it with no
        // AfterScroll behind it.
        std::vector<std::string> expected = {"BeforeScroll"};
        if (step.found) expected.push_back("AfterScroll");  // also when the row found is current
        EXPECT_EQ(TakeEvents(), expected);
    }

    // The group key lookup: exact, letter case significant.
    EXPECT_FALSE(products->Locate("PROD_ID", "AB30", {}));
    // The letter case of the field name does not matter, though that of the value does. Without
    // loPartialKey the beginning "ab3" is no match either.
    EXPECT_TRUE(products->Locate("prod_id", "ab30", {}));
    EXPECT_EQ(products->RecNo(), 3);
    EXPECT_FALSE(products->Locate("PROD_ID", "ab3", {}));
}

TEST_F(ProductList, LocateOnNumbersComparesTheWholeNumber) {
    OpenWith(kFourProducts);  // SAFE_DAY: 1, 12, 1, null
    const TLocateOptions search{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    // Starts from the last row, so the hit on row 2 also shows that the search does not run on
    // from the current row.
    products->Last();
    EXPECT_TRUE(products->Locate("SAFE_DAY", "12", search));
    EXPECT_EQ(products->RecNo(), 2);
    EXPECT_TRUE(products->Locate("SAFE_DAY", "1", search));
    EXPECT_EQ(products->RecNo(), 1);  // exactly 1, not the first value beginning with 1
    EXPECT_TRUE(products->Locate("PACK1_QTY", "3", search));
    EXPECT_EQ(products->RecNo(), 2);
    EXPECT_TRUE(products->Locate("PACK1_QTY", "0.1", search));
    EXPECT_EQ(products->RecNo(), 3);
    // With loPartialKey set, "12" would match the beginning of 12.5 if numbers were compared as
    // text. As numbers they differ, so nothing is found.
    EXPECT_FALSE(products->Locate("PACK1_QTY", "12", search));

    Record(products);
    const std::pair<const char*, const char*> notNumbers[] = {
        {"SAFE_DAY", "'x' is not a valid integer value"},
        {"SAFE_DAY", "'' is not a valid integer value"},
        {"PACK1_QTY", "'-' is not a valid floating point value"},
    };
    for (const auto& [field, message] : notNumbers) {
        // Takes the search text out of the expected message, from between its first two quotes:
        // "'x' is not..." gives "x", and "'' is not..." gives an empty text.
        std::string text = std::string(message).substr(1, std::string(message).find('\'', 1) - 1);
        EXPECT_EQ(FailureOf([&] { products->Locate(field, text, search); }), message);
        EXPECT_EQ(products->RecNo(), 3);
    }
    // The text is converted after BeforeScroll has run, so three failed calls leave three events.
    // No AfterScroll follows and the row stays at 3.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>(3, "BeforeScroll")));
}

TEST_F(ProductList, LocateKeepsDoubleByteCharactersWhole) {
    // 乙 is A4 41 in code page 950 and 兀 is A4 61: a fold that touched the second byte would
    // take 乙 for 兀.
    OpenWith({{std::string(u8"兀1"), std::string(u8"甲"), 1.0, 1},
              {std::string(u8"乙Z"), std::string(u8"乙"), 2.0, 2},
              {std::string(u8"丙"), std::string(u8"丙"), 3.0, 3}});
    const TLocateOptions search{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};
    // The plain letter z is folded and finds "乙Z", while the two bytes of 乙 are compared as they
    // stand.
    EXPECT_TRUE(products->Locate("PROD_ID", Ansi("乙z"), search));
    EXPECT_EQ(products->RecNo(), 2);
    products->First();
    EXPECT_TRUE(products->Locate("PROD_ID", Ansi("乙"), search));
    EXPECT_EQ(products->RecNo(), 2);

    // Rows edited here are compared in the code page: the same rule must hold for them.
    products->First();
    products->Edit();
    prodId->SetAsString(Ansi("兀9"));
    products->Post();
    products->Last();
    products->Edit();
    prodId->SetAsString(Ansi("乙Q"));
    products->Post();
    EXPECT_TRUE(products->Locate("PROD_ID", Ansi("乙"), search));
    EXPECT_EQ(products->RecNo(), 2);  // not the edited 兀9 before it
    // Without loPartialKey the whole value must match, letter case aside. Row 2 holds "乙Z" and is
    // passed over for the edited "乙Q" in row 3.
    EXPECT_TRUE(products->Locate("PROD_ID", Ansi("乙q"), {TLocateOption::loCaseInsensitive}));
    EXPECT_EQ(products->RecNo(), 3);
    EXPECT_TRUE(products->Locate("PROD_ID", Ansi("兀"), search));
    EXPECT_EQ(products->RecNo(), 1);
}

TEST_F(ProductList, ClosedDataSetRefusesNavigationAndLocate) {
    const std::string closed = "ClientDataSet1: Cannot perform this operation on a closed dataset";
    EXPECT_EQ(FailureOf([&] { products->Locate("PROD_ID", "A", {}); }), closed);
    EXPECT_EQ(FailureOf([&] { products->Next(); }), closed);
    EXPECT_EQ(FailureOf([&] { products->Edit(); }), closed);
    // Unlike the calls above, asking for the count on a closed data set does not fail; it gives 0.
    EXPECT_EQ(products->RecordCount(), 0);
}

TEST_F(ProductList, EditingInPlace) {
    OpenWith(kFourProducts);
    EXPECT_EQ(FailureOf([&] { prodName->SetAsString("x"); }), "ClientDataSet1: Dataset not in edit or insert mode");

    products->Next();
    products->Edit();
    EXPECT_EQ(products->State(), TDataSetState::dsEdit);
    prodName->SetAsString("Kiwi");
    packQty->SetText("4.75");
    EXPECT_EQ(prodName->AsString(), "Kiwi");  // a read returns the edited value
    EXPECT_EQ(products->DisplayTextAt(1, 2), "4.75");
    EXPECT_EQ(products->DisplayTextAt(0, 1), "Apple");
    // A text that cannot be converted raises the error but does not end the edit, so the Cancel
    // below still has the changes to Kiwi and 4.75 to undo.
    EXPECT_EQ(FailureOf([&] { safeDay->SetAsString("many"); }), "'many' is not a valid integer value");
    products->Cancel();
    EXPECT_EQ(prodName->AsString(), "Banana");

    products->Edit();
    prodName->SetAsString("Kiwi");
    products->Next();  // moving posts the edit
    EXPECT_EQ(products->State(), TDataSetState::dsBrowse);
    // Next has moved on to row 3, so the posted row is read by its position. Its quantity is "3"
    // again, which shows that the cancelled 4.75 did not come back with the second edit.
    EXPECT_EQ(products->DisplayTextAt(1, 1), "Kiwi");
    EXPECT_EQ(products->DisplayTextAt(1, 2), "3");

    products->Append();
    EXPECT_EQ(products->State(), TDataSetState::dsInsert);
    // The failed Post keeps the new row in insert mode. That is why the values can be set
    // afterwards and the same row posted without another Append.
    EXPECT_EQ(FailureOf([&] { products->Post(); }), Ansi("ClientDataSet1: Field '商品編號' must have a value"));
    prodId->SetAsString("C300");
    safeDay->SetAsInteger(30);
    products->Post();
    EXPECT_EQ(products->RecordCount(), 5);
    EXPECT_EQ(products->RecNo(), 5);
    EXPECT_EQ(prodId->AsString(), "C300");
    EXPECT_TRUE(packQty->IsNull());

    products->First();
    // Insert puts the new row in front of the current one, so "0000" becomes the first row and
    // "A100" the second. Append, used above, adds at the end.
    products->Insert();
    prodId->SetAsString("0000");
    products->Post();
    EXPECT_EQ(products->DisplayTextAt(0, 0), "0000");
    EXPECT_EQ(products->DisplayTextAt(1, 0), "A100");

    // Deletes the row just inserted, which is still current after its Post. The row behind it
    // moves up and becomes current, and the count drops from 6 back to 5.
    products->Delete();
    EXPECT_EQ(products->RecordCount(), 5);
    EXPECT_EQ(prodId->AsString(), "A100");
    EXPECT_TRUE(products->Locate("PROD_ID", "c3", {TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey}));
    EXPECT_EQ(products->RecNo(), 5);
    EXPECT_TRUE(products->Locate("SAFE_DAY", "30", {}));
    // The one request is the open. Edits, posts, the delete and the locates all work on the rows
    // held here.
    EXPECT_EQ(server->requests.size(), 1u);  // nothing went to the server

    products->SetReadOnly(true);
    EXPECT_FALSE(prodId->CanModify());
    EXPECT_EQ(FailureOf([&] { products->Edit(); }), "ClientDataSet1: Cannot modify a read-only dataset");
}

TEST_F(ProductList, SetDataCopiesThePacketIntoAFieldPerColumn) {
    std::vector<PacketColumn> columns = ProductColumns();
    columns.push_back(Column("PRICE", FieldType::Currency));
    columns.push_back(Column("CODE", FieldType::FixedChar, 4));
    server->Answer(BuildPacket(columns, {{std::string("A100"), std::string("Apple"), 12.5, 1, 9.5, std::string("AAAA")}}));
    products->Open();

    auto* catalogue = TComponent::Create<TClientDataSet>(owner.get());
    catalogue->SetName("CDS_Field");
    // SetData opens the data set on the packet directly. The catalogue has no fixed fields, so it
    // gets one for each of the six columns, while the product list, bound to the same packet,
    // keeps its four.
    catalogue->SetData(products->Data());
    ASSERT_TRUE(catalogue->Active());
    ASSERT_EQ(catalogue->FieldCount(), 6);
    const std::pair<const char*, FieldType> expected[] = {
        {"PROD_ID", FieldType::String}, {"PROD_NAME", FieldType::String}, {"PACK1_QTY", FieldType::Float},
        {"SAFE_DAY", FieldType::Integer}, {"PRICE", FieldType::Currency}, {"CODE", FieldType::FixedChar},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(catalogue->Fields(i)->FieldName(), expected[i].first);
        EXPECT_EQ(catalogue->Fields(i)->DataType(), expected[i].second);
    }
    // The size of a text field is the column's width; a number field has size 0.
    EXPECT_EQ(catalogue->Fields(1)->Size(), 40);
    EXPECT_EQ(catalogue->Fields(2)->Size(), 0);
    EXPECT_EQ(catalogue->Fields(0)->AsString(), "A100");

    // The labels come over by position; a label equal to the name is stored as none.
    for (int i = 0; i < products->FieldCount(); ++i)
        catalogue->Fields(i)->SetDisplayLabel(products->Fields(i)->DisplayLabel());
    // The product list has four fields and the catalogue six, so the first four receive labels.
    EXPECT_EQ(catalogue->Fields(0)->DisplayLabel(), Ansi("商品編號"));
    EXPECT_EQ(catalogue->Fields(2)->DisplayLabel(), "PACK1_QTY");
    // Renaming tells a stored label from a missing one: had "PACK1_QTY" been kept as a label, it
    // would still be shown after the rename.
    catalogue->Fields(2)->SetFieldName("RENAMED");
    EXPECT_EQ(catalogue->Fields(2)->DisplayLabel(), "RENAMED");  // no label was stored

    products->Close();
    EXPECT_TRUE(catalogue->Active());  // the copy is its own
    catalogue->Close();
    EXPECT_EQ(catalogue->FieldCount(), 0);  // fields made from columns exist only while open
    catalogue->Open();                      // it reopens on its copy, with no provider
    EXPECT_EQ(catalogue->FieldCount(), 6);
    // Neither the close nor the reopening of the catalogue reached the server, since its rows came
    // from SetData.
    EXPECT_EQ(server->requests.size(), 2u);  // the product list's open and reset only
    EXPECT_EQ(products->FieldCount(), 4);    // fixed fields stay while closed
}

}  // namespace
