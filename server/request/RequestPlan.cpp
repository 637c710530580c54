#include "server/request/RequestPlan.h"

#include <utility>

RequestPlan RequestPlan::Of(std::string text, long count, const DialogTexts::IsKeyword& isKeyword) {
    RequestPlan plan;
    plan.count = count;
    // A database ends a text at a NUL: a text holding one is no text of the dialog's, whatever it
    // looks like before it.
    if (text.find('\0') == std::string::npos) {
        if (std::optional<DialogTexts::MemberText> m = DialogTexts::ReadMemberText(text, isKeyword)) {
            plan.kind = Kind::Members;
            plan.members = std::move(*m);
        } else if (std::optional<DialogTexts::GroupText> g = DialogTexts::ReadGroupText(text, isKeyword)) {
            plan.kind = Kind::GroupList;
            plan.group = std::move(*g);
        }
    }
    if (plan.kind == Kind::Free && (plan.window = ReadRowWindow(text))) plan.kind = Kind::Probe;
    plan.text = std::move(text);
    return plan;
}

RequestPlan RequestPlan::MembersOf(const DialogTexts::GroupText& group, const std::string& key) {
    RequestPlan plan;
    plan.kind = Kind::Members;
    plan.members = {group.table, group.field, group.lengthText, DialogTexts::StringLiteral(key), key, group.length};
    plan.text = DialogTexts::WriteMemberText(group.table, group.field, group.lengthText, key);
    return plan;
}

std::string RequestPlan::Statement(std::string_view allRows) const {
    return window ? WriteRowWindow(*window, allRows) : text;
}
