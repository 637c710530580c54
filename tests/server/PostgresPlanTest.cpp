// Over PostgreSQL the dialog's prefix texts are answered from the field's index (loose index
// scans, key ranges): checked against the same texts as written, which the server passes on
// unplanned when they do not have the dialog's exact shape (a lower-case "select").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "data/DataPacket.h"
#include "protocol/DialogTexts.h"
#include "tests/server/ServerFixture.h"

namespace {

using DialogTexts::GroupEnding;

// A result as the dialog sees it: each column's name, type and size, then every value as text.
struct Answer {
    std::string columns;
    std::vector<std::vector<std::string>> rows;
    std::string error;
};

Answer Ask(IAppServer* server, const std::string& sql) {
    Answer answer;
    RecordsCall call = Open(server, L"DataSetProvider1", Wide(sql));
    if (FAILED(call.hr)) {
        answer.error = Utf8(LastErrorDescription(server));
        return answer;
    }
    DataPacket p = DataPacket::Decode(call.Bytes());
    for (const PacketColumn& c : p.Columns())
        answer.columns += c.name + ":" + std::to_string(static_cast<int>(c.type)) + ":" + std::to_string(c.size) + " ";
    for (size_t r = 0; r < p.RowCount(); ++r) {
        std::vector<std::string> row;
        for (size_t c = 0; c < p.Columns().size(); ++c) {
            const FieldType type = p.Columns()[c].type;
            row.push_back(p.IsNull(r, c)         ? "(null)"
                          : IsTextType(type)    ? std::string(p.Text(r, c))
                          : IsFloatType(type)   ? std::to_string(p.Float(r, c))
                                                : std::to_string(p.Integer(r, c)));
        }
        answer.rows.push_back(std::move(row));
    }
    return answer;
}

// The text as written: the same SQL, but not of the dialog's shape, so it goes unplanned.
std::string AsWritten(const std::string& text) { return "select" + text.substr(6); }

// tiesOpen: the text orders by a field with equal values, whose rows SQL may give in any order.
void ExpectSameAnswer(IAppServer* server, const std::string& text, const std::string& written, bool tiesOpen = false) {
    Answer planned = Ask(server, text), plain = Ask(server, written);
    EXPECT_EQ(planned.error, plain.error) << text;
    EXPECT_EQ(planned.columns, plain.columns) << text;
    if (tiesOpen) {
        std::sort(planned.rows.begin(), planned.rows.end());
        std::sort(plain.rows.begin(), plain.rows.end());
    }
    EXPECT_EQ(planned.rows, plain.rows) << text;
}

class PostgresPlans : public ServerTest {};

// connection with its port replaced by the one the test bed wrote in portFile (the proxy's, the
// pooler's), or empty when there is none.
std::string ConnectionThrough(const char* portFile, const std::string& connection) {
    std::string port = ReadTestBedFile(portFile);
    port.erase(port.find_last_not_of("\r\n") + 1);
    if (port.empty()) return {};
    return std::regex_replace(connection, std::regex("Port=[0-9]+"), "Port=" + port);
}

TEST_F(PostgresPlans, GroupListsAndMembersAreThoseOfTheTextsAsWrittenInKeyOrder) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    ComPtr<IAppServer> server = NewServer();
    // PROD_ID has a plain index in collation "C" (its key), PROD_NAME a text_pattern_ops index,
    // PROVIDER_ID and PROD_ID2 (which holds nulls) none: scripts/pg-indexes.sql, the test bed's
    // cluster in collation "C".
    for (const char* field : {"PROD_ID", "PROD_NAME", "PROVIDER_ID", "PROD_ID2"}) {
        for (const char* length : {"1", "2", "3", "0", "-1"}) {
            for (GroupEnding ending : {GroupEnding::OrderBy1, GroupEnding::OrderBy1MixedCase, GroupEnding::None}) {
                const std::string text = DialogTexts::WriteGroupText("PRODUCT", field, length, ending);
                // The list comes in key order whatever the ending, as over the file.
                const std::string ordered = DialogTexts::WriteGroupText("PRODUCT", field, length, GroupEnding::OrderBy1);
                ExpectSameAnswer(server.Get(), text, AsWritten(ordered));
            }
            if (std::string(length) == "0" || std::string(length) == "-1") continue;
            // Every group's members, and keys around them.
            const Answer groups = Ask(server.Get(), DialogTexts::WriteGroupText("PRODUCT", field, length, GroupEnding::OrderBy1));
            ASSERT_EQ(groups.error, "") << field << " " << length;
            std::vector<std::string> keys = {"", "'", "A'B", "ZZZZ", "0"};
            for (const std::vector<std::string>& group : groups.rows)
                if (group[0] != "(null)") keys.push_back(group[0]);
            for (const std::string& key : keys) {
                const std::string text = DialogTexts::WriteMemberText("PRODUCT", field, length, key);
                ExpectSameAnswer(server.Get(), text, AsWritten(text), std::string(field) != "PROD_ID");
            }
        }
    }
}

TEST_F(PostgresPlans, ANumericFieldAndAKeyWithABackslashRunAsWritten) {
    if (!OverOdbc()) GTEST_SKIP() << "runs with OMBRIX_TEST_CONNECTION";
    ComPtr<IAppServer> server = NewServer();
    // No SUBSTR of a number on PostgreSQL: the same error both ways.
    const std::string numeric = DialogTexts::WriteGroupText("PRODUCT", "SALE_PRICE", "1", GroupEnding::None);
    const Answer planned = Ask(server.Get(), numeric), plain = Ask(server.Get(), AsWritten(numeric));
    EXPECT_NE(planned.error, "");
    EXPECT_EQ(planned.error, plain.error);
    for (const char* key : {"A\\", "\\", "\xE4\xB9\x96\\"}) {
        const std::string text = DialogTexts::WriteMemberText("PRODUCT", "PROD_NAME", "2", key);
        ExpectSameAnswer(server.Get(), text, AsWritten(text), true);
    }
}

TEST_F(PostgresPlans, ARepeatedTextOfOneBurstIsItsKeptResultAndACommitIsSeenByTheNextBurst) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("toggle"));  // the probe's table made, and committed to once
    ::Sleep(2 * 200);
    ComPtr<IAppServer> server = NewServer();
    const std::string probe = "SELECT v FROM burst_probe";
    const Answer before = Ask(server.Get(), probe);
    ASSERT_EQ(before.error, "");
    ASSERT_EQ(before.rows.size(), 1u);
    EXPECT_EQ(Ask(server.Get(), probe).rows, before.rows);
    // Another session commits while the burst is idle; the next request is another burst.
    ASSERT_TRUE(ControlTestBed("toggle"));
    ::Sleep(2 * 200);
    const Answer after = Ask(server.Get(), probe);
    ASSERT_EQ(after.rows.size(), 1u);
    EXPECT_NE(after.rows[0][0], before.rows[0][0]);
}

// A group's members and a free text are read as their rows' record texts where every column's
// type allows it (a table with a text column of no width row by row, one of declared widths in
// blocks), and value by value otherwise: the same packet, byte for byte, as the same rows asked
// for with a count (a window of rows, read value by value); the same error for an integer too
// large for its column.
TEST_F(PostgresPlans, RowsReadAsRecordTextsGiveThePacketOfTheValuesReadOneByOne) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("edges"));
    ComPtr<IAppServer> server = NewServer();
    for (const std::string table : {"ROW_EDGES", "ROW_EDGES_BOUNDED", "ROW_EDGES_DATED"}) {
        for (const std::string text : {DialogTexts::WriteMemberText(table, "K", "1", "a"),
                                       DialogTexts::WriteMemberText(table, "K", "1", "b"),
                                       "SELECT * FROM " + table + " WHERE K < 'b' ORDER BY K"}) {
            RecordsCall rows = Open(server.Get(), L"DataSetProvider1", Wide(text));
            const std::string error = FAILED(rows.hr) ? Utf8(LastErrorDescription(server.Get())) : "";
            RecordsCall values = GetRecords(server.Get(), L"DataSetProvider1", 1000, kGetRecordsMetadata, Wide(AsWritten(text)));
            EXPECT_EQ(error, FAILED(values.hr) ? Utf8(LastErrorDescription(server.Get())) : "") << text;
            if (FAILED(rows.hr) || FAILED(values.hr)) continue;
            EXPECT_EQ(rows.recsOut, values.recsOut) << text;
            EXPECT_TRUE(rows.Bytes() == values.Bytes()) << text;
        }
    }
    // A result of many batches (the catalogue's rows in key order, parsed a few hundred at a
    // time while the driver hands over the next): the same packet, the batches in order.
    const std::string many = "SELECT * FROM PRODUCT WHERE PROD_ID <> '' ORDER BY PROD_ID";
    RecordsCall batched = Open(server.Get(), L"DataSetProvider1", Wide(many));
    ASSERT_EQ(batched.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    RecordsCall oneByOne = GetRecords(server.Get(), L"DataSetProvider1", 100000, kGetRecordsMetadata, Wide(many));
    ASSERT_EQ(oneByOne.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_GT(batched.recsOut, 2000);
    EXPECT_EQ(batched.recsOut, oneByOne.recsOut);
    EXPECT_TRUE(batched.Bytes() == oneByOne.Bytes());
    const std::string tooLarge = DialogTexts::WriteMemberText("ROW_EDGES", "K", "1", "b");
    EXPECT_FALSE(SUCCEEDED(Open(server.Get(), L"DataSetProvider1", Wide(tooLarge)).hr));
    EXPECT_NE(Utf8(LastErrorDescription(server.Get())).find("5000000000"), std::string::npos);
    const Answer edges = Ask(server.Get(), DialogTexts::WriteMemberText("ROW_EDGES", "K", "1", "a"));
    ASSERT_EQ(edges.rows.size(), 9u);
    EXPECT_EQ(edges.rows[3][2], "x\"y\\z");
    EXPECT_EQ(edges.rows[1][1], "");
    EXPECT_EQ(edges.rows[2][1], "(null)");
}

// A pooler in transaction mode gives each transaction whichever server connection is free, and
// one that resets every connection after each transaction (DISCARD ALL) keeps no session setting
// of the server's: each transaction still reads one snapshot, may not write and ends at the
// limit, and a large result is still read in parts, whole.
TEST_F(PostgresPlans, BehindAPoolerThatKeepsNoSessionSettingEveryTransactionStillSetsItsOwn) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    if (::GetFileAttributesW(L"Z:\\usr\\sbin\\pgbouncer") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "PgBouncer is not installed (scripts/setup.sh installs it where it can)";
    ASSERT_TRUE(ControlTestBed("pooler-start"));
    const std::string connection = ConnectionThrough("pooler-port", TestConnection(20000));
    ASSERT_FALSE(connection.empty());
    WriteSettings("[Server]\r\nQueryTimeout=7\r\nReadConnections=3\r\nConnection=" + connection + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    const std::string settings = "SELECT current_setting('transaction_isolation') AS I, "
                                 "current_setting('transaction_read_only') AS R, current_setting('statement_timeout') AS T";
    for (int burst = 0; burst < 3; ++burst) {
        const Answer answer = Ask(server.Get(), settings + " -- burst " + std::to_string(burst));
        ASSERT_EQ(answer.error, "");
        EXPECT_EQ(answer.rows, (std::vector<std::vector<std::string>>{{"repeatable read", "on", "7s"}})) << burst;
        ::Sleep(2 * 200);  // the burst ends: the next transaction may be on another server connection
    }
    RecordsCall parts = Open(server.Get(), L"DataSetProvider1", L"SELECT * FROM PRODUCT");
    EXPECT_EQ(parts.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(parts.recsOut, 20000);
    server.Reset();
    EXPECT_TRUE(ControlTestBed("pooler-stop"));
}

long SessionsOfThisDatabase(IAppServer* server) {
    RecordsCall call = Open(server, L"DataSetProvider2",
                            L"SELECT COUNT(*) FROM pg_stat_activity WHERE usename = current_user AND datname = current_database()");
    return SUCCEEDED(call.hr) ? DataPacket::Decode(call.Bytes()).Integer(0, 0) : -1;
}

TEST_F(PostgresPlans, ATableScannedInPartsOnSeveralConnectionsGivesThePacketOfOneScanInTheTablesOrder) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    WriteSettings("[Server]\r\nReadConnections=3\r\nConnection=" + TestConnection(20000) + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    // The same text ordered by the rows' places is read whole on one connection: a sort, no
    // single scan. The condition's OR must stay apart from the parts' ranges; a comment ends it.
    auto expectOneScansPacket = [](IAppServer* server) {
        for (const std::string text : {"SELECT * FROM PRODUCT",
                                       "SELECT PROD_ID, PROD_NAME AS N, SALE_PRICE FROM PRODUCT p\r\n"
                                       " WHERE HI_ITEMID <> '02' OR PROD_ID LIKE '1%' -- every row but a few",
                                       // A boolean column: read value by value (its cursor declared
                                       // at once, the text's comment ended).
                                       "SELECT PROD_ID, HI_ITEMID = '02' AS IS02 FROM PRODUCT -- a flag"}) {
            RecordsCall parts = Open(server, L"DataSetProvider1", Wide(text));
            ASSERT_EQ(parts.hr, S_OK) << Utf8(LastErrorDescription(server));
            EXPECT_GT(parts.recsOut, 10000);
            RecordsCall whole = Open(server, L"DataSetProvider1", Wide(text + "\r\nORDER BY ctid"));
            ASSERT_EQ(whole.hr, S_OK) << Utf8(LastErrorDescription(server));
            EXPECT_EQ(parts.recsOut, whole.recsOut) << text;
            EXPECT_TRUE(parts.Bytes() == whole.Bytes()) << text;
        }
    };
    expectOneScansPacket(server.Get());
    // A view of the table shows the table's scan in the plan, but has no places of rows: read
    // as one.
    ASSERT_TRUE(ControlTestBed("view"));
    RecordsCall view = Open(server.Get(), L"DataSetProvider1", L"SELECT * FROM product_view");
    ASSERT_EQ(view.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    RecordsCall filtered = Open(server.Get(), L"DataSetProvider1", L"SELECT * FROM PRODUCT WHERE HI_ITEMID <> '02'");
    ASSERT_EQ(filtered.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_GT(view.recsOut, 10000);
    EXPECT_EQ(view.recsOut, filtered.recsOut);
    // The parts' connections, within the setting, are there for a large result only and close
    // once idle (5 s).
    EXPECT_EQ(SessionsOfThisDatabase(server.Get()), 3);
    ::Sleep(5000 + 2 * 200);
    EXPECT_EQ(SessionsOfThisDatabase(server.Get()), 1);
    // With the setting at one connection, the same texts through one cursor on it.
    server.Reset();
    WriteSettings("[Server]\r\nReadConnections=1\r\nConnection=" + TestConnection(20000) + "\r\n");
    ComPtr<IAppServer> alone = NewServer();
    expectOneScansPacket(alone.Get());
    EXPECT_EQ(SessionsOfThisDatabase(alone.Get()), 1);
}

// A group of many members is read in pieces of its key range, one a connection: the rows, in
// order, of the text read whole on one connection (the same packet where every value is its
// own; where values repeat, the same rows, each value's rows together in key order).
TEST_F(PostgresPlans, AGroupOfManyMembersReadInPiecesOfItsRangeIsTheGroupReadWhole) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("wide-groups"));
    WriteSettings("[Server]\r\nReadConnections=3\r\nConnection=" + TestConnection(20000) + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    const struct {
        const char* field;
        const char* key;
        long rows;
    } groups[] = {
        {"UNIQ", "K", 40000},       // two rows in three, each its own value
        {"INI_DATE", "20", 60000},  // many rows to a date
        {"HI_ITEMID", "0", 60000},  // a few values, each common
        {"UNIQ", "K0", 0},          // a sixteenth of those: read whole
    };
    for (const auto& g : groups) {
        const std::string text = std::string("SELECT * FROM WIDE_GROUPS WHERE SUBSTR(") + g.field + ",1," +
                                 std::to_string(std::string(g.key).size()) + ")='" + g.key + "' ORDER BY " + g.field;
        SCOPED_TRACE(text);
        RecordsCall planned = Open(server.Get(), L"DataSetProvider1", Wide(text));
        ASSERT_EQ(planned.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
        // A large group's pieces were read on connections of their own, within the setting.
        if (g.rows > 0) {
            EXPECT_EQ(SessionsOfThisDatabase(server.Get()), 3);
        }
        RecordsCall whole = Open(server.Get(), L"DataSetProvider1", Wide(AsWritten(text)));
        ASSERT_EQ(whole.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
        if (g.rows > 0) {
            EXPECT_EQ(planned.recsOut, g.rows);
        }
        EXPECT_EQ(planned.recsOut, whole.recsOut);
        if (std::string(g.field) == "UNIQ") {
            EXPECT_TRUE(planned.Bytes() == whole.Bytes());
            continue;
        }
        ExpectSameAnswer(server.Get(), text, AsWritten(text), true);
        // Every value's rows together, the values ascending.
        const DataPacket p = DataPacket::Decode(planned.Bytes());
        size_t field = 0;
        while (field < p.Columns().size() && _stricmp(p.Columns()[field].name.c_str(), g.field) != 0) ++field;
        ASSERT_LT(field, p.Columns().size());
        for (size_t r = 1; r < p.RowCount(); ++r)
            ASSERT_LE(std::string(p.Text(r - 1, field)), std::string(p.Text(r, field))) << "row " << r;
    }
    // Where no other connection can be made (the database refuses more logins), the request's
    // own connection reads every piece: the same packet, on it alone.
    const std::string members = DialogTexts::WriteMemberText("WIDE_GROUPS", "UNIQ", "1", "K");
    RecordsCall whole = Open(server.Get(), L"DataSetProvider1", Wide(AsWritten(members)));
    ASSERT_EQ(whole.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    server.Reset();
    ComPtr<IAppServer> alone = NewServer();
    ASSERT_EQ(SessionsOfThisDatabase(alone.Get()), 1);  // its own connection, made
    ASSERT_TRUE(ControlTestBed("no-more-logins"));
    RecordsCall refused = Open(alone.Get(), L"DataSetProvider1", Wide(members));
    const long sessions = SessionsOfThisDatabase(alone.Get());
    ASSERT_TRUE(ControlTestBed("logins"));
    ASSERT_EQ(refused.hr, S_OK) << Utf8(LastErrorDescription(alone.Get()));
    EXPECT_EQ(refused.recsOut, 40000);
    EXPECT_TRUE(refused.Bytes() == whole.Bytes());
    EXPECT_EQ(sessions, 1);
}

// A window of a few rows (the dialog's probe of the columns) is read without asking for its plan
// first: the same answer as the text with PostgreSQL's LIMIT (read as a free text), where a
// column's type is not read as record texts too, and the text's own error where it fails.
TEST_F(PostgresPlans, AWindowOfAFewRowsGivesTheAnswerAndTheErrorOfTheTextWithItsLimit) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("edges"));
    ComPtr<IAppServer> server = NewServer();
    const struct {
        const char* window;
        const char* limit;
    } cases[] = {
        {"SELECT First 3 Skip 1 * FROM PRODUCT ORDER BY PROD_ID", "SELECT * FROM PRODUCT ORDER BY PROD_ID LIMIT 3 OFFSET 1"},
        {"SELECT First 2 * FROM ROW_EDGES_DATED ORDER BY K", "SELECT * FROM ROW_EDGES_DATED ORDER BY K LIMIT 2"},
        {"SELECT First 3 * FROM NOPE", "SELECT * FROM NOPE LIMIT 3"},
    };
    for (const auto& c : cases) ExpectSameAnswer(server.Get(), c.window, c.limit);
    EXPECT_NE(Ask(server.Get(), "SELECT First 3 * FROM NOPE").error, "");
}

// A result as one text, to compare answers whole; rows sorted where ties leave their order open.
std::string Shown(Answer answer, bool tiesOpen) {
    if (tiesOpen) std::sort(answer.rows.begin(), answer.rows.end());
    std::string shown = answer.error + "|" + answer.columns;
    for (const std::vector<std::string>& row : answer.rows)
        for (const std::string& value : row) shown += "|" + value;
    return shown;
}

long ProxyTrips() {
    ::Sleep(100);  // the proxy writes its count a moment after the trip
    return std::atol(ReadTestBedFile("proxy-trips").c_str());
}

// With the catalogue's version installed (package/PRODUCT-version.postgresql.sql), the dialog's
// texts asked again in a later burst, by the same server object or the next one, are answered from
// the results kept at that version while it stands (the version read in one round trip, none of the
// texts run), and read afresh after every change: a row changed, a column added. A row changed with
// the trigger disabled, and a version the till may no longer read, turn the keeping off: the
// answers are still the database's as it is now, and no request fails for it.
TEST_F(PostgresPlans, DialogTextsOfAnUnchangedCatalogueAreAnsweredAcrossBurstsAndEveryChangeIsSeen) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("shared"));
    ASSERT_TRUE(ControlTestBed("proxy-start"));
    const std::string connection = std::regex_replace(ConnectionThrough("proxy-port", TestConnection(25)),
                                                      std::regex("Database=products_25"), "Database=products_shared");
    ASSERT_FALSE(connection.empty());
    WriteSettings("[Server]\r\nConnection=" + connection + "\r\n");
    // Each dialog text with the same question written so that no text of the dialog's is
    // recognised in it, which is read from the database every time.
    struct Text {
        std::string dialog, afresh;
        bool tiesOpen;
    };
    const std::string members = DialogTexts::WriteMemberText("PRODUCT", "PROD_ID", "1", "0");
    const std::string nameMembers = DialogTexts::WriteMemberText("PRODUCT", "PROD_NAME", "1", "\xE4\xB9\x96");
    const std::vector<Text> texts = {
        {"SELECT First 10 Skip 0 * FROM PRODUCT", "SELECT * FROM PRODUCT LIMIT 10", false},
        {DialogTexts::WriteGroupText("PRODUCT", "PROD_ID", "1", GroupEnding::None),
         AsWritten(DialogTexts::WriteGroupText("PRODUCT", "PROD_ID", "1", GroupEnding::OrderBy1)), false},
        {members, AsWritten(members), false},
        {DialogTexts::WriteGroupText("PRODUCT", "PROD_NAME", "1", GroupEnding::OrderBy1MixedCase),
         AsWritten(DialogTexts::WriteGroupText("PRODUCT", "PROD_NAME", "1", GroupEnding::OrderBy1)), false},
        {nameMembers, AsWritten(nameMembers), true},
    };
    auto ask = [&](IAppServer* server, bool dialog) {
        std::vector<std::string> answers;
        for (const Text& text : texts) answers.push_back(Shown(Ask(server, dialog ? text.dialog : text.afresh), text.tiesOpen));
        return answers;
    };
    ComPtr<IAppServer> first = NewServer();
    std::vector<std::string> before = ask(first.Get(), true);
    for (const std::string& answer : before) ASSERT_EQ(answer.substr(0, 1), "|") << answer;
    EXPECT_EQ(before, ask(first.Get(), false));
    first.Reset();
    ::Sleep(2 * 200);  // the burst ends
    ComPtr<IAppServer> server = NewServer();  // the next dialog's, on the connection left
    long trips = ProxyTrips();
    EXPECT_EQ(ask(server.Get(), true), before);
    EXPECT_EQ(ProxyTrips() - trips, 1) << "the version read, no text run";

    const struct {
        const char* change;
        bool stillKept;
    } changes[] = {{"shared-row", true}, {"shared-column", true}, {"shared-unmarked", false}, {"shared-unreadable", false}};
    for (const auto& step : changes) {
        ::Sleep(2 * 200);
        ASSERT_TRUE(ControlTestBed(step.change)) << step.change;
        ::Sleep(2 * 200);
        const std::vector<std::string> after = ask(server.Get(), true);
        for (const std::string& answer : after) EXPECT_EQ(answer.substr(0, 1), "|") << step.change << ": " << answer;
        EXPECT_NE(after, before) << step.change;
        EXPECT_EQ(after, ask(server.Get(), false)) << step.change;
        ::Sleep(2 * 200);
        trips = ProxyTrips();
        EXPECT_EQ(ask(server.Get(), true), after) << step.change;
        const long asked = ProxyTrips() - trips;
        if (step.stillKept) EXPECT_EQ(asked, 1) << step.change;
        else EXPECT_GE(asked, static_cast<long>(texts.size())) << step.change;
        before = after;
    }
    server.Reset();
    EXPECT_TRUE(ControlTestBed("shared"));
    EXPECT_TRUE(ControlTestBed("proxy-stop"));
}

// A group list whose first group is one of many members brings them with it, read in pieces on
// the parts' connections while the list is read, in its snapshot: the member text the dialog
// sends next is answered with no round trip, and it is the packet of the same text read whole.
TEST_F(PostgresPlans, AGroupListBringsTheMembersOfItsFirstGroupWhereThatGroupIsLarge) {
    if (!OverOdbc() || !std::getenv("OMBRIX_TEST_TESTBED")) GTEST_SKIP() << "runs with OMBRIX_TEST_TESTBED";
    ASSERT_TRUE(ControlTestBed("wide-groups"));
    ASSERT_TRUE(ControlTestBed("proxy-start"));
    const std::string connection = ConnectionThrough("proxy-port", TestConnection(20000));
    ASSERT_FALSE(connection.empty());
    WriteSettings("[Server]\r\nReadConnections=3\r\nConnection=" + connection + "\r\n");
    ComPtr<IAppServer> server = NewServer();
    // A small group of the field first: its look-up is made (over a slow network a list's first
    // group is not looked for before the list's own round trip).
    const std::string few = DialogTexts::WriteMemberText("WIDE_GROUPS", "UNIQ", "2", "K0");
    ASSERT_EQ(Open(server.Get(), L"DataSetProvider1", Wide(few)).hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    ::Sleep(2 * 200);  // the burst ends
    RecordsCall groups = Open(server.Get(), L"DataSetProvider2",
                              Wide(DialogTexts::WriteGroupText("WIDE_GROUPS", "UNIQ", "1", GroupEnding::OrderBy1)));
    ASSERT_EQ(groups.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(groups.recsOut, 2);
    const std::string members = DialogTexts::WriteMemberText("WIDE_GROUPS", "UNIQ", "1", "K");
    const long trips = ProxyTrips();
    RecordsCall brought = Open(server.Get(), L"DataSetProvider1", Wide(members));
    ASSERT_EQ(brought.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    // None but, may be, the burst's end (read afresh, the group takes its cuts and each piece's
    // cursor: four or more).
    EXPECT_LE(ProxyTrips() - trips, 1) << "answered with what the list brought";
    RecordsCall whole = Open(server.Get(), L"DataSetProvider1", Wide(AsWritten(members)));
    ASSERT_EQ(whole.hr, S_OK) << Utf8(LastErrorDescription(server.Get()));
    EXPECT_EQ(brought.recsOut, 40000);
    EXPECT_EQ(brought.recsOut, whole.recsOut);
    EXPECT_TRUE(brought.Bytes() == whole.Bytes());
    server.Reset();
    EXPECT_TRUE(ControlTestBed("proxy-stop"));
}

}  // namespace
