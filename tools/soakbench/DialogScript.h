#pragma once
// The requests one dialog sends to the server, in its order, each with what its result must
// hold: the start-up (with no settings file), a change of the quick-search field to PROD_NAME,
// a move to the next group, and the condition page's free query HI_ITEMID = '02'. The texts are
// the dialog's own (FrmSearch/QueryTexts), with the group keys the catalogue's group lists
// begin with; the order is the one tests/formsearch records for the start-up, and the dialog's
// handlers give for the other actions (each open of a data set that was open sends its reset
// first; a group list's opening asks for its first group's members twice, after-open and
// after-scroll).
#include <memory>
#include <string>
#include <vector>

#include "tools/soakbench/CatalogueBaseline.h"
#include "tools/soakbench/Expectation.h"

enum class RequestKind { Reset, Probe, GroupList, Members, FreeQuery };
constexpr int kRequestKinds = 5;
const char* RequestKindName(RequestKind kind);

struct ScriptRequest {
    RequestKind kind;
    std::wstring provider;
    std::wstring text;
    long count = 0;
    long options = 0;
    std::shared_ptr<const Expectation> expected;
};

struct ScriptAction {
    std::string name;
    std::vector<ScriptRequest> requests;
};

class DialogScript {
public:
    // Reads the answers from the baseline; throws Exception when the catalogue has no second
    // group of PROD_NAME to move to.
    explicit DialogScript(const CatalogueBaseline& baseline);
    const std::vector<ScriptAction>& Actions() const { return actions_; }

private:
    ScriptAction StartUp();
    ScriptAction FieldChange();
    ScriptAction MemberRequest();
    ScriptAction FreeQuery();
    // A group list's opening on provider 2: its reset when the list was open, the list, and its
    // first group's members twice.
    void AddGroupOpening(ScriptAction& action, const std::string& groupText, const std::string& memberText,
                         bool wasOpen, bool productsWereOpen);
    void AddReset(ScriptAction& action, const wchar_t* provider);
    void AddOpen(ScriptAction& action, RequestKind kind, const wchar_t* provider, const std::string& text);

    const CatalogueBaseline& baseline_;
    std::vector<ScriptAction> actions_;
    std::vector<Expectation::Group> nameGroups_;
};
