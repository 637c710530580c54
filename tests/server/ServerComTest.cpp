// The reference server's requests through real COM: the dialog's texts and others, through the
// IAppServer vtable and late-bound through IDispatch::Invoke, and the refusals (the fixture in
// ServerFixture.h: a private copy of the DLL, settings and database, its class object registered
// for this process).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "data/DataPacket.h"
#include "platform/CodePage.h"
#include "server/com/ServerIds.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LateBoundCall.h"
#include "tools/sampledb/SampleDb.h"

namespace {

// Checks the columns against the sample table's own description: names, order, types and sizes.
// The count is asserted first because the loop indexes the packet's columns by position. A failed
// ASSERT leaves only this helper, so the calling test goes on to its row checks.
void ExpectProductColumns(const DataPacket& p) {
    const std::vector<SampleColumn>& record = SampleProductColumns();
    ASSERT_EQ(p.Columns().size(), 59u);
    for (size_t i = 0; i < record.size(); ++i) {
        const PacketColumn& c = p.Columns()[i];
        EXPECT_EQ(c.name, record[i].name) << i;
        // A text column carries its declared length. The other two kinds have a fixed width of
        // their own, which the packet shows as size 0.
        switch (record[i].kind) {
            case SampleKind::Text:
                EXPECT_EQ(c.type, FieldType::String) << c.name;
                EXPECT_EQ(c.size, record[i].size) << c.name;
                break;
            case SampleKind::Float:
                EXPECT_EQ(c.type, FieldType::Float) << c.name;
                EXPECT_EQ(c.size, 0) << c.name;
                break;
            case SampleKind::Integer:
                EXPECT_EQ(c.type, FieldType::Integer) << c.name;
                EXPECT_EQ(c.size, 0) << c.name;
                break;
        }
        // Just the first column, PROD_ID, is marked required; the remaining 58 may hold NULL.
        EXPECT_EQ(c.required, i == 0) << c.name;
        EXPECT_EQ(c.displayLabel, "") << c.name;
    }
}

}  // namespace

// The probe text runs from COM call to decoded packet, then each value is compared with what
// SQLite gives for the same ten rows. There is no ORDER BY, so the test counts on the server and
// the direct query reading the table in the same order.
TEST_F(ServerTest, ProbeReturnsTenRowsWithTheProductColumns) {
    ComPtr<IAppServer> server = NewServer();
    RecordsCall call = Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT");
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(call.recsOut, 10);
    EXPECT_EQ(call.result.Type(), VT_ARRAY | VT_UI1);
    DataPacket p = DataPacket::Decode(call.Bytes());
    ExpectProductColumns(p);
    ASSERT_EQ(p.RowCount(), 10u);
    std::vector<std::string> ids = Column0("SELECT * FROM PRODUCT LIMIT 10");
    for (size_t r = 0; r < 10; ++r) EXPECT_EQ(p.Text(r, 0), ids[r]);
    // Values of every family arrive as SQLite holds them.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT * FROM PRODUCT LIMIT 10", -1, &stmt, nullptr), SQLITE_OK);
    // The row bound comes first in the condition, so the statement is not stepped past the tenth
    // row. If SQLite gave fewer rows the loop would simply end, but the row count and the product
    // numbers are already checked above.
    for (size_t r = 0; r < 10 && sqlite3_step(stmt) == SQLITE_ROW; ++r) {
        for (int c = 0; c < 59; ++c) {
            // Asked before any value is fetched, since SQLite leaves the type undefined once a
            // column call has converted the value. The assertion that follows also keeps the typed
            // reads below away from a NULL.
            bool null = sqlite3_column_type(stmt, c) == SQLITE_NULL;
            ASSERT_EQ(p.IsNull(r, c), null) << r << "," << c;
            if (null) continue;
            // The packet's own column type picks how both sides are read. Floats are compared for
            // exact equality: the packet has to carry the double unchanged, not a rounded text of
            // it.
            FieldType t = p.Columns()[c].type;
            if (t == FieldType::String)
                EXPECT_EQ(p.Text(r, c), reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            else if (t == FieldType::Float) EXPECT_EQ(p.Float(r, c), sqlite3_column_double(stmt, c));
            else EXPECT_EQ(p.Integer(r, c), sqlite3_column_int(stmt, c));
        }
    }
    sqlite3_finalize(stmt);
}

// FIRST n SKIP m is not SQL that SQLite or PostgreSQL knows, so the server has to turn it into
// their own limit. FIRST 3 SKIP 2 must give rows 3 to 5, which the direct query gets by LIMIT 3
// OFFSET 2.
TEST_F(ServerTest, FirstAndSkipInAnyLetterCase) {
    ComPtr<IAppServer> server = NewServer();
    std::vector<std::string> all = Column0("SELECT * FROM PRODUCT LIMIT 3 OFFSET 2");
    // Without ORDER BY the order is the database's: SQLite reads the one column from an index,
    // PostgreSQL the table in its stored order (the test bed stores SQLite's row order).
    std::vector<std::string> ids = OverOdbc() ? all : Column0("SELECT PROD_ID FROM PRODUCT LIMIT 3 OFFSET 2");
    // The texts vary letter case, line breaks, a closing semicolon and trailing comments. In the
    // last one FIRST 9, a semicolon and two dashes stand inside a quoted literal, where they must
    // count as neither limit, statement end nor comment. Its condition is true for the product
    // numbers, so the same three rows are due.
    for (const wchar_t* text : {L"select first 3 skip 2 * from PRODUCT", L"SELECT FIRST 3 SKIP 2 * FROM PRODUCT;",
                                L"  Select\r\n First 3\r\n sKiP 2 PROD_ID FROM PRODUCT -- note",
                                // Comments after the statement neither hide the limit nor make a
                                // second statement of it.
                                L"SELECT FIRST 3 SKIP 2 * FROM PRODUCT /* note",
                                L"SELECT FIRST 3 SKIP 2 * FROM PRODUCT; -- note",
                                L"SELECT FIRST 3 SKIP 2 * FROM PRODUCT ; /* a */ -- b\n;",
                                L"SELECT FIRST 3 SKIP 2 PROD_ID FROM PRODUCT WHERE PROD_ID <> 'FIRST 9; --' /* x"}) {
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", text);
        // Picks out the texts whose comment is opened and never closed, the fourth and the last.
        // The sixth also has an opening mark, but closes it, so it is expected to run on both
        // backends.
        if (OverOdbc() && std::wstring_view(text).find(L"/* ") != std::wstring_view::npos &&
            std::wstring_view(text).find(L"*/") == std::wstring_view::npos) {
            // PostgreSQL refuses a comment that never closes: refused, never run without its limit.
            EXPECT_TRUE(FAILED(call.hr)) << Utf8(text);
            EXPECT_NE(Utf8(LastErrorDescription(server.Get())).find("unterminated /* comment"), std::string::npos);
            continue;
        }
        ASSERT_EQ(call.hr, S_OK) << Utf8(text) << ": " << Utf8(LastErrorDescription(server.Get()));
        DataPacket p = DataPacket::Decode(call.Bytes());
        ASSERT_EQ(p.RowCount(), 3u) << Utf8(text);
        // One column means the text named PROD_ID, several mean that it used the star. The two may
        // come in different row orders, so each is compared with its own direct query.
        const std::vector<std::string>& expected = p.Columns().size() == 1 ? ids : all;
        for (size_t r = 0; r < 3; ++r) EXPECT_EQ(p.Text(r, 0), expected[r]);
    }
    // Either word may stand alone: FIRST 5 gives five rows from the start, and SKIP 2990 gives
    // what is left of 3000 rows, namely 10.
    RecordsCall first = Open(server.Get(), L"DataSetProvider1", L"SELECT FIRST 5 PROD_ID FROM PRODUCT");
    EXPECT_EQ(DataPacket::Decode(first.Bytes()).RowCount(), 5u);
    RecordsCall skip = Open(server.Get(), L"DataSetProvider1", L"SELECT SKIP 2990 PROD_ID FROM PRODUCT");
    EXPECT_EQ(DataPacket::Decode(skip.Bytes()).RowCount(), size_t(kRows - 2990));
}

// Packet rows are checked against counts made in memory, for prefixes of one and two characters,
// and then for the other ways in which the group text may end.
TEST_F(ServerTest, GroupQueryReturnsEachPrefixWithItsCount) {
    ComPtr<IAppServer> server = NewServer();
    for (size_t n : {1, 2}) {
        std::string len = std::to_string(n);
        std::string text = "SELECT SUBSTR(PROD_ID,1," + len + ") AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1," +
                           len + ") ORDER BY 1";
        RecordsCall call = Open(server.Get(), L"DataSetProvider2", Wide(text));
        ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
        DataPacket p = DataPacket::Decode(call.Bytes());
        ASSERT_EQ(p.Columns().size(), 2u);
        EXPECT_EQ(p.Columns()[0].name, "ID");
        EXPECT_EQ(p.Columns()[0].type, FieldType::String);
        EXPECT_EQ(p.Columns()[0].size, int32_t(n));  // the longest key, in bytes
        EXPECT_FALSE(p.Columns()[0].required);
        // A column without an alias keeps its expression as its name, whichever backend answers.
        EXPECT_EQ(p.Columns()[1].name, "COUNT(*)");
        EXPECT_EQ(p.Columns()[1].type, FieldType::Integer);
        std::map<std::string, int> expected = GroupsOfPrefix(n);
        ASSERT_EQ(p.RowCount(), expected.size());
        EXPECT_EQ(call.recsOut, long(expected.size()));
        size_t r = 0;
        // Both sides are in key order, so this walk checks the sorting as well as the keys and
        // counts. A correct set of groups in another order fails on the first key out of place.
        for (const auto& [key, count] : expected) {
            EXPECT_EQ(p.Text(r, 0), key);
            EXPECT_EQ(p.Integer(r, 1), count) << key;
            ++r;
        }
    }
    // The other endings: "Order by 1", and none (the server's order).
    RecordsCall lower = Open(server.Get(), L"DataSetProvider2",
                             L"SELECT SUBSTR(PROD_ID,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,2) Order by 1");
    ASSERT_EQ(lower.hr, S_OK);
    EXPECT_EQ(DataPacket::Decode(lower.Bytes()).RowCount(), GroupsOfPrefix(2).size());
    // Without ORDER BY no row order is promised, so the rows are looked up by key instead of being
    // walked in step with the map. A key that does not belong finds no entry, gets a fresh count
    // of 0 and fails, since a group has at least one row.
    RecordsCall plain = Open(server.Get(), L"DataSetProvider2",
                             L"SELECT SUBSTR(PROD_ID,1,3) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,3)");
    ASSERT_EQ(plain.hr, S_OK);
    DataPacket p = DataPacket::Decode(plain.Bytes());
    std::map<std::string, int> expected = GroupsOfPrefix(3);
    ASSERT_EQ(p.RowCount(), expected.size());
    for (size_t r = 0; r < p.RowCount(); ++r) EXPECT_EQ(p.Integer(r, 1), expected[std::string(p.Text(r, 0))]);
}

// Group keys of several bytes per character, then keys cut from a number. The prefix length counts
// characters while the packet's column size counts bytes, so length 2 here leads to size 6.
TEST_F(ServerTest, GroupOfAnotherFieldAndANumericOne) {
    ComPtr<IAppServer> server = NewServer();
    RecordsCall call = Open(server.Get(), L"DataSetProvider2",
                            L"SELECT SUBSTR(PROD_NAME,1,2) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,2) Order by 1");
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    DataPacket p = DataPacket::Decode(call.Bytes());
    std::vector<std::string> keys =
        Column0("SELECT SUBSTR(PROD_NAME,1,2) FROM PRODUCT GROUP BY SUBSTR(PROD_NAME,1,2) ORDER BY 1");
    ASSERT_EQ(p.RowCount(), keys.size());
    size_t widest = 0;
    for (size_t r = 0; r < keys.size(); ++r) {
        EXPECT_EQ(p.Text(r, 0), keys[r]);
        widest = std::max(widest, keys[r].size());
    }
    EXPECT_EQ(p.Columns()[0].size, int32_t(widest));  // two Chinese characters: 6 bytes of UTF-8
    EXPECT_EQ(widest, 6u);

    // SQLite takes a prefix of a number's text; PostgreSQL has no SUBSTR of a number and says so.
    RecordsCall numeric = Open(server.Get(), L"DataSetProvider2",
                               L"SELECT SUBSTR(PACK1_QTY,1,1) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PACK1_QTY,1,1)");
    // The message is PostgreSQL's own, handed through without the driver's prefixes. After it
    // there is no packet to decode, so the test ends here on that backend.
    if (OverOdbc()) {
        EXPECT_TRUE(FAILED(numeric.hr));
        EXPECT_EQ(Utf8(LastErrorDescription(server.Get())), "ERROR: function substr(double precision, integer, integer) does not exist");
        return;
    }
    ASSERT_EQ(numeric.hr, S_OK);
    EXPECT_EQ(DataPacket::Decode(numeric.Bytes()).Columns()[0].type, FieldType::String);
}

// Builds the group "A1" from the product number generator and sorts it by bytes, the order in
// which ORDER BY PROD_ID is expected to give it. Both the members and their sequence are therefore
// checked without asking a database.
TEST_F(ServerTest, MemberQueryReturnsTheGroupsProductsInOrder) {
    ComPtr<IAppServer> server = NewServer();
    std::vector<std::string> expected;
    for (int i = 0; i < kRows; ++i)
        if (SampleProductId(i).substr(0, 2) == "A1") expected.push_back(SampleProductId(i));
    std::sort(expected.begin(), expected.end());
    // Guards the test itself: with an empty or tiny group the comparison below would pass while
    // proving little.
    ASSERT_GT(expected.size(), 10u);
    RecordsCall call = Open(server.Get(), L"DataSetProvider1",
                            L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID");
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    DataPacket p = DataPacket::Decode(call.Bytes());
    ExpectProductColumns(p);
    ASSERT_EQ(p.RowCount(), expected.size());
    EXPECT_EQ(call.recsOut, long(expected.size()));
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(p.Text(r, 0), expected[r]);
}

// A key holding an apostrophe has to be doubled inside the SQL literal, and must match as a single
// one again. Prefix length 3 is used because the apostrophe stands at index 2, the last character
// of such a key.
TEST_F(ServerTest, MemberQueryWithAQuoteInTheKey) {
    ComPtr<IAppServer> server = NewServer();
    std::string id = SampleProductId(5);  // every 997th product number holds an apostrophe
    ASSERT_EQ(id[2], '\'');
    std::string key = id.substr(0, 3);
    size_t expected = 0;
    // The comparison yields 0 or 1, so the sum counts the products that share the three-character
    // prefix.
    for (int i = 0; i < kRows; ++i) expected += SampleProductId(i).substr(0, 3) == key;
    // With a key of the form XY' the literal becomes XY'', and the quote that closes it in the
    // text comes after that.
    std::string literal = key.substr(0, 2) + "''";
    RecordsCall call = Open(server.Get(), L"DataSetProvider1",
                            Wide("SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,3)='" + literal + "' ORDER BY PROD_ID"));
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    DataPacket p = DataPacket::Decode(call.Bytes());
    ASSERT_EQ(p.RowCount(), expected);
    for (size_t r = 0; r < p.RowCount(); ++r) EXPECT_EQ(p.Text(r, 0).substr(0, 3), key);
}

TEST_F(ServerTest, FreeQueryWithLineBreaksAndChineseText) {
    ComPtr<IAppServer> server = NewServer();
    // The price is compared with a quoted number, as a user may type it. It has to be compared as
    // a number and not as text, or a price of 20 would count as greater than '100'; the check on
    // column 19 below would show that.
    std::string text = "SELECT * FROM PRODUCT\r\n WHERE PROD_NAME Like '%茶%'\r\n AND PSALE_PRICE > '100'\r\n";
    RecordsCall call = Open(server.Get(), L"DataSetProvider1", Wide(text));
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    DataPacket p = DataPacket::Decode(call.Bytes());
    ExpectProductColumns(p);
    std::vector<std::string> ids = Column0(text);
    // The loop below would pass without checking anything if no product matched, so at least one
    // match is required first.
    ASSERT_GT(ids.size(), 0u);
    ASSERT_EQ(p.RowCount(), ids.size());
    for (size_t r = 0; r < ids.size(); ++r) {
        EXPECT_EQ(p.Text(r, 0), ids[r]);
        // Column 3 holds the product name and column 19 the sale price, counted from 0 in the
        // table's column order. Finding the character again shows that it survived both changes of
        // encoding, into the query and out of the packet.
        EXPECT_NE(p.Text(r, 3).find("茶"), std::string_view::npos);
        EXPECT_GT(p.Float(r, 19), 100.0);
    }
}

// An expression has no declared type, so its column is typed by the values that come back: a
// product gives Float, LENGTH gives Integer. A plain table column keeps its declared type, size
// and required mark, even under an alias.
TEST_F(ServerTest, ExpressionColumnsTakeTheirTypeFromTheValues) {
    ComPtr<IAppServer> server = NewServer();
    RecordsCall call = Open(server.Get(), L"DataSetProvider1",
                            L"SELECT PROD_ID AS CODE, PSALE_PRICE * 2 AS DOUBLED, LENGTH(PROD_ID) AS LEN, NULL AS NONE_, "
                            L"'x' || PROD_NAME AS LABEL FROM PRODUCT LIMIT 5");
    ASSERT_EQ(call.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    DataPacket p = DataPacket::Decode(call.Bytes());
    ASSERT_EQ(p.Columns().size(), 5u);
    EXPECT_EQ(p.Columns()[0].type, FieldType::String);  // a table column under another name
    EXPECT_EQ(p.Columns()[0].size, 20);
    EXPECT_TRUE(p.Columns()[0].required);
    EXPECT_EQ(p.Columns()[1].type, FieldType::Float);
    EXPECT_EQ(p.Columns()[2].type, FieldType::Integer);
    // A column with nothing but NULL offers no value to go by. It becomes a String of size 1, the
    // smallest usable column, and not an error.
    EXPECT_EQ(p.Columns()[3].type, FieldType::String);
    EXPECT_EQ(p.Columns()[3].size, 1);
    EXPECT_TRUE(p.IsNull(0, 3));
    // An expression's text column is as wide as its longest value in this result, in bytes, so the
    // expected size is worked out from the five rows themselves.
    size_t widest = 0;
    for (size_t r = 0; r < p.RowCount(); ++r) widest = std::max(widest, p.Text(r, 4).size());
    EXPECT_EQ(p.Columns()[4].size, int32_t(widest));
}

TEST_F(ServerTest, AnEmptyTableStillGivesTheColumns) {
    ComPtr<IAppServer> server = NewServer();
    // The condition is never true, so the columns must come from the statement alone. A client can
    // then still lay out its grid when a search finds nothing.
    RecordsCall call = Open(server.Get(), L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE 1=0");
    ASSERT_EQ(call.hr, S_OK);
    EXPECT_EQ(call.recsOut, 0);
    DataPacket p = DataPacket::Decode(call.Bytes());
    ExpectProductColumns(p);
    EXPECT_EQ(p.RowCount(), 0u);
}

TEST_F(ServerTest, LateBoundInvokeGivesTheSameAnswer) {
    ComPtr<IAppServer> server = NewServer();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(server->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);

    const wchar_t* names[] = {L"AS_ApplyUpdates", L"AS_GetRecords", L"AS_DataRequest", L"AS_GetProviderNames",
                              L"AS_GetParams", L"AS_RowRequest", L"AS_Execute"};
    for (int i = 0; i < 7; ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, 20000000 + i);
    }
    LPOLESTR lower = const_cast<LPOLESTR>(L"as_getrecords");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &lower, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, DISPID_AS_GetRecords);
    LPOLESTR unknown = const_cast<LPOLESTR>(L"AS_Nothing");
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    const std::wstring text = L"SELECT * FROM PRODUCT WHERE SUBSTR(PROD_ID,1,2)='A1' ORDER BY PROD_ID";
    RecordsCall direct = Open(server.Get(), L"DataSetProvider1", text);
    ASSERT_EQ(direct.hr, S_OK);

    // RecsOut, Params, OwnerData by reference.
    long recs = -1;
    Variant params, ownerData, result;
    BStr provider(std::wstring_view(L"DataSetProvider1")), command{std::wstring_view(text)};
    LateBoundCall call({LateBound::Text(provider.Get()), LateBound::Long(-1), LateBound::LongByRef(&recs),
                        LateBound::Long(1), LateBound::Text(command.Get()), LateBound::VariantByRef(params.Get()),
                        LateBound::VariantByRef(ownerData.Get())});
    EXCEPINFO info{};
    UINT argError = 0;
    ASSERT_EQ(call.Invoke(dispatch.Get(), DISPID_AS_GetRecords, result.Get(), &info, &argError), S_OK);
    EXPECT_EQ(recs, direct.recsOut);
    EXPECT_EQ(BytesFromVariant(*result.Get()), direct.Bytes());

    // Values by reference and counts as other types, as script clients pass them.
    Variant countAsText = Variant::FromWide(L"-1");
    Variant recsHolder;
    Variant byRefCommand = Variant::FromWide(text);
    BSTR providerRef = provider.Get();
    LateBoundCall byReference({LateBound::TextByRef(&providerRef), LateBound::VariantByRef(countAsText.Get()),
                               LateBound::VariantByRef(recsHolder.Get()), LateBound::Short(1),
                               LateBound::VariantByRef(byRefCommand.Get()), LateBound::Missing(),
                               LateBound::Missing()});
    Variant result2;
    ASSERT_EQ(byReference.Invoke(dispatch.Get(), DISPID_AS_GetRecords, result2.Get(), nullptr, &argError), S_OK);
    EXPECT_EQ(recsHolder.Type(), VT_I4);
    EXPECT_EQ(recsHolder.Get()->lVal, direct.recsOut);
    EXPECT_EQ(BytesFromVariant(*result2.Get()), direct.Bytes());

    // Too few arguments, and one that cannot be a number.
    // ProviderName, Count, RecsOut only
    EXPECT_EQ(call.InvokeWithFirst(3, dispatch.Get(), DISPID_AS_GetRecords, &argError), DISP_E_PARAMNOTOPTIONAL);
    Variant notNumber = Variant::FromWide(L"many");
    call.Positional(1) = *notNumber.Get();
    EXPECT_EQ(call.Invoke(dispatch.Get(), DISPID_AS_GetRecords, nullptr, nullptr, &argError), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 5u);
    EXPECT_EQ(call.Invoke(dispatch.Get(), 12345, nullptr, nullptr, &argError), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ServerTest, NamedArgumentsOfInvoke) {
    ComPtr<IAppServer> server = NewServer();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(server->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AS_GetRecords"), const_cast<LPOLESTR>(L"CommandText"),
                        const_cast<LPOLESTR>(L"Options")};
    DISPID ids[3] = {};
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_AS_GetRecords);
    EXPECT_EQ(ids[1], 4);
    EXPECT_EQ(ids[2], 3);
    // ProviderName, Count, RecsOut by position; CommandText and Options by name.
    long recs = 0;
    BStr provider(std::wstring_view(L"DataSetProvider1")), command(std::wstring_view(L"SELECT FIRST 4 * FROM PRODUCT"));
    LateBoundCall call({LateBound::Text(provider.Get()), LateBound::Long(-1), LateBound::LongByRef(&recs)},
                       {{4, LateBound::Text(command.Get())}, {3, LateBound::Long(1)}});
    Variant result;
    UINT argError = 0;
    ASSERT_EQ(call.Invoke(dispatch.Get(), DISPID_AS_GetRecords, result.Get(), nullptr, &argError), S_OK);
    EXPECT_EQ(recs, 4);
    EXPECT_EQ(DataPacket::Decode(BytesFromVariant(*result.Get())).RowCount(), 4u);
}

TEST_F(ServerTest, RejectedSqlGivesTheDatabasesOwnMessage) {
    ComPtr<IAppServer> server = NewServer();
    struct Case {
        std::string sql;
        std::string overOdbc;  // PostgreSQL's words through its driver; SQLite's come from SQLite
    };
    const Case cases[] = {
        {"SELECT * FROM NOPE", "ERROR: relation \"nope\" does not exist"},
        {"SELECT SUBSTR(PROD_ID,1,) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,) ORDER BY 1",
         "ERROR: syntax error at or near \")\""},
        {"SELECT SUBSTR(PROD_ID,1,-) AS ID,COUNT(*) FROM PRODUCT GROUP BY SUBSTR(PROD_ID,1,-)",
         "ERROR: syntax error at or near \")\""},
        {"SELECT * FROM PRODUCT\r\n WHERE 商品 = '1'\r\n", "ERROR: column \"商品\" does not exist"},
        {"SELECT * FROM PRODUCT WHERE PROD_ID = 'it''s", "ERROR: unterminated quoted string at or near \"'it''s\""},
    };
    for (const Case& c : cases) {
        const std::string& sql = c.sql;
        std::string expected = OverOdbc() ? c.overOdbc : SqliteError(sql);
        ASSERT_NE(expected, "(no error)") << sql;
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", Wide(sql));
        EXPECT_TRUE(FAILED(call.hr)) << sql;
        EXPECT_EQ(call.recsOut, 0);
        EXPECT_EQ(call.result.Type(), VT_EMPTY);
        EXPECT_EQ(Utf8(LastErrorDescription(server.Get())), expected) << sql;

        // Late bound: DISP_E_EXCEPTION with the same text in EXCEPINFO and in the error object.
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(server->QueryInterface(IID_IDispatch, dispatch.OutVoid()), S_OK);
        BStr provider(std::wstring_view(L"DataSetProvider1")), command{std::wstring_view(Wide(sql))};
        long recs = 0;
        LateBoundCall late({LateBound::Text(provider.Get()), LateBound::Long(-1), LateBound::LongByRef(&recs),
                            LateBound::Long(1), LateBound::Text(command.Get()), LateBound::Missing(),
                            LateBound::Missing()});
        EXCEPINFO info{};
        Variant result;
        UINT argError = 0;
        EXPECT_EQ(late.Invoke(dispatch.Get(), DISPID_AS_GetRecords, result.Get(), &info, &argError), DISP_E_EXCEPTION);
        EXPECT_EQ(Utf8(info.bstrDescription ? info.bstrDescription : L""), expected);
        EXPECT_EQ(std::wstring(info.bstrSource ? info.bstrSource : L""), L"Ombrix.OmbrixCore");
        EXPECT_TRUE(FAILED(info.scode));
        ::SysFreeString(info.bstrDescription);
        ::SysFreeString(info.bstrSource);
        ::SysFreeString(info.bstrHelpFile);
        EXPECT_EQ(Utf8(LastErrorDescription(server.Get())), expected);
    }
}

TEST_F(ServerTest, OtherRefusalsAreClear) {
    ComPtr<IAppServer> server = NewServer();
    struct Request {
        const wchar_t* provider;
        const wchar_t* text;
        const wchar_t* refusal;
    };
    const Request requests[] = {
        {L"DataSetProvider9", L"SELECT * FROM PRODUCT", L"Provider not found: DataSetProvider9"},
        {L"DataSetProvider1", L"", L"The command text is empty"},
        {L"DataSetProvider1", L"  \r\n", L"The command text holds no SQL statement"},
        {L"DataSetProvider1", L"SELECT 1; SELECT 2", L"The command text holds more than one SQL statement"},
    };
    for (const Request& request : requests) {
        RecordsCall call = Open(server.Get(), request.provider, request.text);
        EXPECT_TRUE(FAILED(call.hr)) << Utf8(request.text);
        EXPECT_EQ(LastErrorDescription(server.Get()), request.refusal);
    }

    Variant owner, params, result;
    BStr provider(std::wstring_view(L"DataSetProvider1")), command(std::wstring_view(L"SELECT 1"));
    long errors = 5;
    struct Method {
        std::function<HRESULT()> call;
        const wchar_t* refusal;
    };
    const Method unsupported[] = {
        {[&] { return server->AS_Execute(provider.Get(), command.Get(), params.Get(), owner.Get(), result.Get()); },
         L"AS_Execute is not supported by this application server"},
        {[&] { return server->AS_ApplyUpdates(provider.Get(), *params.Get(), 0, &errors, owner.Get(), result.Get()); },
         L"AS_ApplyUpdates is not supported by this application server"},
        {[&] { return server->AS_GetParams(provider.Get(), owner.Get(), result.Get()); },
         L"AS_GetParams is not supported by this application server"},
    };
    for (const Method& method : unsupported) {
        EXPECT_TRUE(FAILED(method.call())) << Utf8(method.refusal);
        EXPECT_EQ(LastErrorDescription(server.Get()), method.refusal);
    }
}

TEST_F(ServerTest, ResetReturnsAnEmptyResult) {
    ComPtr<IAppServer> server = NewServer();
    // A reset ends a client's reading and asks for no rows. The server answers with success, a
    // count of 0 and an empty variant, and the empty command text is not refused as it would be in
    // an ordinary request.
    RecordsCall reset = GetRecords(server.Get(), L"DataSetProvider1", 0, kGetRecordsReset, L"");
    EXPECT_EQ(reset.hr, S_OK);
    EXPECT_EQ(reset.recsOut, 0);
    EXPECT_EQ(reset.result.Type(), VT_EMPTY);
}

TEST_F(ServerTest, ProviderNames) {
    ComPtr<IAppServer> server = NewServer();
    Variant names;
    ASSERT_EQ(server->AS_GetProviderNames(names.Get()), S_OK);
    ASSERT_EQ(names.Type(), VT_ARRAY | VT_VARIANT);
    SAFEARRAY* array = names.Get()->parray;
    // These start values describe an empty array, so if the bounds could not be read, the size
    // check below would fail with 0 instead of using chance values.
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(array, 1, &low);
    ::SafeArrayGetUBound(array, 1, &high);
    ASSERT_EQ(high - low + 1, 2);
    // A set, because the interface promises which names there are and not their order. The size
    // check above rules out a name given twice.
    std::set<std::wstring> found;
    for (LONG i = low; i <= high; ++i) {
        // SafeArrayGetElement copies the element, string included, into storage that the caller
        // then owns. A fresh holder per turn gives each copy its own owner.
        Variant v;
        ASSERT_EQ(::SafeArrayGetElement(array, &i, v.Get()), S_OK);
        ASSERT_EQ(v.Type(), VT_BSTR);
        found.insert(v.Get()->bstrVal);
    }
    EXPECT_EQ(found, (std::set<std::wstring>{L"DataSetProvider1", L"DataSetProvider2"}));
}

// Creating the object succeeds even with a database that cannot be used; the failure belongs to
// the requests, where there is a caller to show it to. The message holds the full path, which
// tells an administrator where the server looked for the bare name in the settings.
TEST_F(ServerTest, ADatabaseThatCannotBeOpenedFailsEveryRequestNamingIt) {
    WriteSettings("[Server]\r\nDatabase=missing.db\r\n");
    ComPtr<IAppServer> server = NewServer();
    std::wstring expected = L"Cannot open the database " + folder_->Path() + L"missing.db: unable to open database file";
    // Asked twice, because the second request must fail with the same clear words and not with a
    // leftover of the first failure.
    for (int i = 0; i < 2; ++i) {
        RecordsCall call = Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT");
        EXPECT_TRUE(FAILED(call.hr));
        EXPECT_EQ(LastErrorDescription(server.Get()), expected);
    }
    // Not a database at all.
    WriteTextFile(folder_->Path() + L"notadb.db", std::string(8192, 'x'));
    WriteSettings("[Server]\r\nDatabase=" + Utf8(folder_->Path()) + "notadb.db\r\n");
    // Made after the settings changed, so it works with the new file, while the first object still
    // exists beside it. Here the settings name a full path, which is used as it stands.
    ComPtr<IAppServer> other = NewServer();
    // SQLite opens such a file without complaint and notices its contents at the first read. The
    // server still has to report it as a failure to open, in the same form as for a missing file.
    RecordsCall call = Open(other.Get(), L"DataSetProvider1", L"SELECT 1");
    EXPECT_TRUE(FAILED(call.hr));
    EXPECT_EQ(LastErrorDescription(other.Get()),
              L"Cannot open the database " + folder_->Path() + L"notadb.db: file is not a database");
    // The reset needs no database.
    EXPECT_EQ(GetRecords(server.Get(), L"DataSetProvider1", 0, kGetRecordsReset, L"").hr, S_OK);
}

TEST_F(ServerTest, NoSettingsFileMeansProductsDbBesideTheDll) {
    ::DeleteFileW((folder_->Path() + L"OmbrixServer.ini").c_str());
    ComPtr<IAppServer> server = NewServer();
    RecordsCall call = Open(server.Get(), L"DataSetProvider1", L"SELECT First 10 Skip 0 * FROM PRODUCT");
    // Holds for an ODBC run as well: with the file gone there is no Connection line either, so the
    // SQLite database beside the DLL answers. TearDown writes the settings again for the next
    // test.
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(call.recsOut, 10);
}

// Two objects live side by side and answer different providers. An interface that the object lacks
// is refused with E_NOINTERFACE. Whether the references are given back shows at the end of the
// suite, when the DLL is asked if it can unload.
TEST_F(ServerTest, ObjectsAreIndependentAndReleased) {
    ComPtr<IAppServer> a = NewServer();
    ComPtr<IAppServer> b = NewServer();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(Open(a.Get(), L"DataSetProvider1", L"SELECT FIRST 1 * FROM PRODUCT").hr, S_OK);
    EXPECT_EQ(Open(b.Get(), L"DataSetProvider2", L"SELECT COUNT(*) FROM PRODUCT").hr, S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(a->QueryInterface(IID_IUnknown, unknown.OutVoid()), S_OK);
    ComPtr<IUnknown> none;
    EXPECT_EQ(a->QueryInterface(IID_IClassFactory, none.OutVoid()), E_NOINTERFACE);
}
