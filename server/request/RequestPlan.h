#pragma once
// A request's text recognised once, before anything of it runs: what it asks of the catalogue,
// as a value the rest of the request reads instead of the text. A backend executes a plan; a
// plan it has no better way for runs as its statement.
//
//   GroupList  the dialog's group text: table, field, prefix length, ending
//   Members    the dialog's member text: table, field, prefix length, key
//   Probe      a text with a window of rows, "SELECT FIRST n SKIP m rest" (the dialog's probe
//              of the table's columns, or a clerk's own)
//   Free       any other text, run as written
//
// Platform-free: builds natively too.
#include <optional>
#include <string>
#include <string_view>

#include "protocol/DialogTexts.h"
#include "server/sql/SqlText.h"

struct RequestPlan {
    enum class Kind { GroupList, Members, Probe, Free };

    // isKeyword: the backend's keywords, which name no table or field of a dialog's text.
    static RequestPlan Of(std::string text, long count, const DialogTexts::IsKeyword& isKeyword = nullptr);
    // The member text the dialog sends for one group of a group list, all its rows asked for.
    static RequestPlan MembersOf(const DialogTexts::GroupText& group, const std::string& key);

    Kind kind = Kind::Free;
    std::string text;  // as the client sent it: kept results are found by it
    long count = -1;   // rows asked for: every row when negative, none but the columns when 0
    DialogTexts::GroupText group;      // GroupList
    DialogTexts::MemberText members;   // Members
    std::optional<RowWindow> window;   // Probe

    bool IsDialogText() const { return kind == Kind::GroupList || kind == Kind::Members; }
    // The statement a database runs for the text as written: the window in its syntax, allRows
    // standing for "no limit".
    std::string Statement(std::string_view allRows = "-1") const;
};
