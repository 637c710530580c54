#include "tools/soakbench/DialogScript.h"

#include <algorithm>

#include "FrmSearch/QueryTexts.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "protocol/IAppServer.h"

namespace {

const wchar_t* const kProducts = L"DataSetProvider1";  // ClientDataSet1: the product list
const wchar_t* const kGroups = L"DataSetProvider2";    // ClientDataSet2: the group list
const std::string kTable = "PRODUCT";
const std::string kLength = "1";  // the prefix length editor's text, as the definition has it

std::string FirstKey(const std::vector<Expectation::Group>& groups) {
    return groups.empty() ? std::string() : groups.front().key;
}

}  // namespace

const char* RequestKindName(RequestKind kind) {
    switch (kind) {
        case RequestKind::Reset: return "reset";
        case RequestKind::Probe: return "first 10";
        case RequestKind::GroupList: return "group list";
        case RequestKind::Members: return "members";
        case RequestKind::FreeQuery: return "free query";
    }
    return "?";
}

DialogScript::DialogScript(const CatalogueBaseline& baseline) : baseline_(baseline) {
    nameGroups_ = baseline_.Groups(GroupQuery(GroupQueryVariant::FieldChange, "PROD_NAME", kLength, kTable));
    if (nameGroups_.size() < 2) throw Exception("the catalogue has fewer than two PROD_NAME groups");
    actions_ = {StartUp(), FieldChange(), MemberRequest(), FreeQuery()};
}

void DialogScript::AddReset(ScriptAction& action, const wchar_t* provider) {
    action.requests.push_back({RequestKind::Reset, provider, L"", 0, kGetRecordsReset,
                               std::make_shared<const Expectation>(Expectation::NoResult())});
}

void DialogScript::AddOpen(ScriptAction& action, RequestKind kind, const wchar_t* provider, const std::string& text) {
    Expectation expected;
    if (kind == RequestKind::GroupList)
        expected = Expectation::GroupList(baseline_.Groups(text));
    else if (kind == RequestKind::Probe)
        expected = Expectation::SomeProducts(std::min<size_t>(10, baseline_.Catalogue()->size()), baseline_.Catalogue());
    else
        expected = Expectation::Products(baseline_.ProductIds(text));
    action.requests.push_back({kind, provider, WideFromUtf8(text), kGetRecordsAll, kGetRecordsMetadata,
                               std::make_shared<const Expectation>(std::move(expected))});
}

void DialogScript::AddGroupOpening(ScriptAction& action, const std::string& groupText, const std::string& memberText,
                                   bool wasOpen, bool productsWereOpen) {
    if (wasOpen) AddReset(action, kGroups);
    AddOpen(action, RequestKind::GroupList, kGroups, groupText);
    if (productsWereOpen) AddReset(action, kProducts);
    AddOpen(action, RequestKind::Members, kProducts, memberText);  // after-open
    AddReset(action, kProducts);
    AddOpen(action, RequestKind::Members, kProducts, memberText);  // after-scroll
}

ScriptAction DialogScript::StartUp() {
    ScriptAction a{"start-up", {}};
    const std::string idKey = FirstKey(baseline_.Groups(GroupQuery(GroupQueryVariant::FieldChange, "PROD_ID", kLength, kTable)));
    const std::string members = MemberQuery(idKey, "PROD_ID", kLength, kTable);
    AddOpen(a, RequestKind::Probe, kProducts, ProbeQuery(10, 0, kTable));
    AddReset(a, kProducts);  // the probe's data set closed once the catalogue is read
    // The field chooser set to its first field, then the last start-up step.
    AddGroupOpening(a, GroupQuery(GroupQueryVariant::FieldChange, "PROD_ID", kLength, kTable), members, false, false);
    AddGroupOpening(a, GroupQuery(GroupQueryVariant::StartUp, "PROD_ID", kLength, kTable), members, true, true);
    return a;
}

ScriptAction DialogScript::FieldChange() {
    ScriptAction a{"field change", {}};
    AddGroupOpening(a, GroupQuery(GroupQueryVariant::FieldChange, "PROD_NAME", kLength, kTable),
                    MemberQuery(FirstKey(nameGroups_), "PROD_NAME", kLength, kTable), true, true);
    return a;
}

ScriptAction DialogScript::MemberRequest() {
    ScriptAction a{"member request", {}};
    AddReset(a, kProducts);
    AddOpen(a, RequestKind::Members, kProducts, MemberQuery(nameGroups_[1].key, "PROD_NAME", kLength, kTable));
    return a;
}

ScriptAction DialogScript::FreeQuery() {
    ScriptAction a{"free query", {}};
    // The condition page's memo: its lines, each ended by CR LF, as the WHERE button writes them.
    const std::string text = ConditionOpeningLine(kTable) + "\r\n" + ConditionLine("WHERE", "HI_ITEMID", "=", "02") + "\r\n";
    AddReset(a, kProducts);
    AddOpen(a, RequestKind::FreeQuery, kProducts, text);
    return a;
}
