// Focus and the tab order.
#include "framework/WinControl.h"

#include <algorithm>

#include "framework/Form.h"

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    // The position is looked up each time, so it shifts when siblings are moved or removed.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The control is already out of the list here. Among three siblings two remain, so orders 0 to
    // 2 are used as given, while -1 or 7 become 2, the end.
    if (order < 0 || order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
    list.insert(list.begin() + order, this);
}

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to refuse the focus, so the whole parent chain is
    // walked.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const { return handle_ && ::GetFocus() == handle_; }

void TWinControl::SetFocus() {
    if (TCustomForm* form = ParentForm()) form->SetActiveControl(this);
    if (handle_ || Parent()) ::SetFocus(Handle());
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* child : tabList_) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

void TWinControl::SelectNext(TWinControl* current, bool forward) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return;
    size_t n = list.size();
    // If current is not in the list, the first step should land on an end: with four entries,
    // forward goes from 3 to 0 and backward from 0 to 3.
    size_t start = n - 1;
    auto it = std::find(list.begin(), list.end(), current);
    if (it != list.end()) start = static_cast<size_t>(it - list.begin());
    else if (!forward) start = 0;
    // Running up to n tries the starting entry itself last. Adding n before subtracting keeps the
    // unsigned index from wrapping below zero.
    for (size_t step = 1; step <= n; ++step) {
        size_t i = forward ? (start + step) % n : (start + n - step) % n;
        TWinControl* candidate = list[i];
        if (candidate->TabStop() && candidate->CanFocus()) {
            candidate->SetFocus();
            return;
        }
    }
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}
