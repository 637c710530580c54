// The control tree, properties and alignment. Windows and their procedures are in
// WinControlWindow.cpp, messages in WinControlMessages.cpp, painting in WinControlPaint.cpp,
// focus and tab order in WinControlFocus.cpp.
#include "framework/WinControl.h"

#include <algorithm>

#include "components/DefinitionValue.h"
#include "framework/ControlWindowMap.h"
#include "framework/Form.h"
#include "platform/Text.h"

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Marked before the children leave, because RemoveControl then neither repaints this control
    // nor destroys a leaving child's window.
    MarkDestroying();
    // Children that belong to other owners must not keep a dangling parent.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
    DestroyHandle();
}

TWinControl* TWinControl::FromHandle(HWND wnd) {
    return wnd ? ControlWindowMap::Find(wnd) : nullptr;
}

TWinControl* TWinControl::FindControl(HWND wnd) {
    while (wnd) {
        if (TWinControl* c = FromHandle(wnd)) return c;
        // For a top-level popup GetParent gives the owner, so the search can pass from a popup to
        // the window that owns it.
        wnd = ::GetParent(wnd);
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        tabList_.push_back(windowed);
        // Handle() is called for its effect, creating the child's window. Without a window here,
        // or while loading, that is left for later.
        if (HandleAllocated() && !IsLoading() && windowed->Visible()) windowed->Handle();
    }
    if (!IsLoading() && control->Align() != TAlign::alNone) AlignControls();
    Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // A child without a window was not put in the tab list, so nothing is erased for it here.
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    // A press on this child may still be waiting for its release; the button-up handler would
    // otherwise call a control that is no longer a child.
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        if (windowed->HandleAllocated() && !IsDestroying()) windowed->DestroyHandle();
    }
    if (!IsDestroying()) Invalidate();
}

void TWinControl::ApplyFont() {
    // FALSE asks for no immediate redraw; FontChanged invalidates once the children have the font
    // too.
    if (handle_) ::SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
}

void TWinControl::FontChanged() {
    ApplyFont();
    for (TControl* c : controls_)
        if (c->ParentFont()) c->InheritParentFont();
    Invalidate();
}

void TWinControl::TextChanged() {
    if (handle_) ::SetWindowTextA(handle_, text_.c_str());
    Invalidate();
}

void TWinControl::SetText(const std::string& text) {
    if (handle_ && systemProcedure_) {
        // The system window holds the current text, including what the user typed, so the
        // comparison goes through Text() and not text_. Skipping equal text leaves the caret and
        // selection of an edit control where they are.
        if (text == Text()) return;
        text_ = text;
        ::SetWindowTextA(handle_, text.c_str());
        return;
    }
    TControl::SetText(text);
}

std::string TWinControl::Text() const {
    if (handle_ && systemProcedure_) {
        // The length leaves out the terminating null, hence the extra byte. It may also be larger
        // than the real text, so the count actually copied sets the final size.
        int n = ::GetWindowTextLengthA(handle_);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        n = ::GetWindowTextA(handle_, s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }
    return text_;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Worked out before the base call stores the new values, after which no difference could be
    // seen. Unchanged bounds cause neither a window call nor a new layout.
    bool changed = left != left_ || top != top_ || width != width_ || height != height_;
    TControl::SetBounds(left, top, width, height);
    if (changed && handle_)
        ::SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    if (changed && !IsLoading()) AlignControls();
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    if (dynamic_cast<TCustomForm*>(this)) return;
    // Showing a shown window or hiding a hidden one changes nothing but costs a round trip to
    // the window server; grids set their scroll bars' visibility after every change of rows.
    if (handle_) {
        // The style bit is the window's own state; IsWindowVisible would also report false when
        // only a parent is hidden.
        const bool shown = (::GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
        if (shown != visible) ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
    }
    else if (visible && Parent() && Parent()->HandleAllocated()) Handle();
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (handle_) ::EnableWindow(handle_, enabled);
}

void TWinControl::AlignControls() {
    // The flag turns a nested call into a no-op, should placing a child lead back here while the
    // remaining area is half used up.
    if (aligning_ || controls_.empty()) return;
    aligning_ = true;
    RECT r = AlignRect();
    // Places the visible children of one alignment and cuts each from r, the area still free. In a
    // 200 by 100 area, an alTop child 20 high leaves 200 by 80 from y = 20; an alLeft child 50
    // wide then gets (0, 20, 50, 80), and alClient gets (50, 20, 150, 80).
    auto place = [&](TAlign align) {
        std::vector<TControl*> group;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible()) group.push_back(c);
        // Controls of one alignment stack in the order of their stored position.
        std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
            // The child nearest the edge comes first, so alBottom and alRight compare far edges in
            // descending order. Equal positions keep insertion order because the sort is stable.
            switch (align) {
                case TAlign::alTop: return a->Top() < b->Top();
                case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
                case TAlign::alLeft: return a->Left() < b->Left();
                case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
                default: return false;
            }
        });
        for (TControl* c : group) {
            int w = c->Width(), h = c->Height();
            switch (align) {
                case TAlign::alTop: c->SetBounds(r.left, r.top, r.right - r.left, h); r.top += h; break;
                case TAlign::alBottom: c->SetBounds(r.left, r.bottom - h, r.right - r.left, h); r.bottom -= h; break;
                case TAlign::alLeft: c->SetBounds(r.left, r.top, w, r.bottom - r.top); r.left += w; break;
                case TAlign::alRight: c->SetBounds(r.right - w, r.top, w, r.bottom - r.top); r.right -= w; break;
                // The free area is not reduced here, so several alClient children get the same
                // rectangle and overlap.
                case TAlign::alClient: c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); break;
                default: break;
            }
        }
    };
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // share the height between them, and alClient must come last to receive the rest.
    place(TAlign::alTop);
    place(TAlign::alBottom);
    place(TAlign::alLeft);
    place(TAlign::alRight);
    place(TAlign::alClient);
    aligning_ = false;
}

void TWinControl::AlignTree() {
    AlignControls();
    // A child's size has to be settled by its parent's layout before its own children can be
    // fitted into it.
    for (TWinControl* child : tabList_) child->AlignTree();
}

void TWinControl::ScaleBy(int multiplier, int divider) {
    TControl::ScaleBy(multiplier, divider);
    for (TControl* c : controls_) c->ScaleBy(multiplier, divider);
}

bool TWinControl::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    if (SameText(name, "TabOrder")) {
        int order = reader.Integer(value);
        SetTabOrder(order);
        // SetTabOrder limits the order to the siblings inserted so far, so the number as read is
        // kept for Loaded to sort by.
        pendingTabOrder_ = order;
    } else if (SameText(name, "TabStop")) tabStop_ = reader.Boolean(value);
    else if (SameText(name, "OnEnter")) OnEnter = reader.Handler(value);
    else if (SameText(name, "OnExit")) OnExit = reader.Handler(value);
    else return TControl::ReadProperty(name, value, reader);
    return true;
}

void TWinControl::Loaded() {
    // Tab orders are stored per control; siblings read later may have shifted earlier ones,
    // so they are applied again once every sibling exists.
    std::vector<TWinControl*> ordered = tabList_;
    std::stable_sort(ordered.begin(), ordered.end(), [](TWinControl* a, TWinControl* b) {
        // A control with no stored order sorts as 1048576, behind ordinary stored orders: 2, none,
        // 0 becomes 0, 2, none. Controls with equal keys keep their current order.
        int ka = a->pendingTabOrder_ < 0 ? 1 << 20 : a->pendingTabOrder_;
        int kb = b->pendingTabOrder_ < 0 ? 1 << 20 : b->pendingTabOrder_;
        return ka < kb;
    });
    tabList_ = ordered;
    TControl::Loaded();
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
    // Searched from the last inserted child backwards, so the later one wins where two overlap.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        // Children with windows receive their own mouse messages. A disabled child is still
        // returned; the button-up handler tests Enabled before it clicks.
        if (c->IsWindowed() || !c->Visible()) continue;
        RECT r = c->BoundsRect();
        POINT p{x, y};
        // The right and bottom edges are outside: a child at Left 10 with Width 20 is hit for x
        // from 10 to 29.
        if (::PtInRect(&r, p)) return c;
    }
    return nullptr;
}
