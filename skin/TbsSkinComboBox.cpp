/*
 * Turns mouse, key and wheel messages into a choice among the entries, and shows them in a popup
 * list that is created at first need. A pick by key, wheel or mouse ends in Choose, which updates
 * the index, then the text, and runs the change event if the text differs. While the list is open
 * this control holds the mouse capture, so it receives the presses and moves and passes them on in
 * the list's coordinates. The list reads the entries through a pointer to items_, so SetItems and
 * AddItem close it first.
 */
#include "skin/TbsSkinComboBox.h"

#include <windowsx.h>

#include <algorithm>

#include "components/Reader.h"
#include "framework/Form.h"
#include "platform/Text.h"
#include "skin/SkinControlPainter.h"
#include "skin/TbsSkinComboList.h"

TbsSkinComboBox::TbsSkinComboBox(TComponent* owner) : TbsSkinControl(owner, "combobox") {
    tabStop_ = true;
    width_ = 120;
    height_ = 20;
}

TbsSkinComboList& TbsSkinComboBox::List() {
    if (!list_) list_ = TComponent::Create<TbsSkinComboList>(this);
    return *list_;
}

// The shown text is left alone: after this call it may still be that of a former entry although no
// index is chosen.
void TbsSkinComboBox::SetItems(std::vector<std::string> items) {
    CloseUp();
    items_ = std::move(items);
    itemIndex_ = -1;
    Invalidate();
}

void TbsSkinComboBox::AddItem(const std::string& item) {
    CloseUp();
    items_.push_back(item);
}

// The entries go first, so a change handler run by ShowText already sees an empty list and index
// -1.
void TbsSkinComboBox::ClearItems() {
    SetItems({});
    ShowText("");
}

void TbsSkinComboBox::SetItemIndex(int index) {
    if (index == -1) {
        itemIndex_ = -1;
        Invalidate();
        return;
    }
    Choose(index);
}

// The range check lets callers pass -1 for "nothing highlighted" without harm. The index is set
// before the text so that a change handler reads the new one. Moving between two entries with
// equal text changes the index but runs no event.
void TbsSkinComboBox::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    itemIndex_ = index;
    ShowText(items_[index]);
    Invalidate();
}

void TbsSkinComboBox::ShowText(const std::string& text) {
    if (text == Text()) return;
    SetText(text);
    if (!IsLoading() && OnChange) OnChange(this);
}

bool TbsSkinComboBox::IsStepKey(WORD key) {
    return key == VK_UP || key == VK_LEFT || key == VK_DOWN || key == VK_RIGHT || key == VK_PRIOR || key == VK_NEXT;
}

// Arrows stop at the ends: from -1, Down gives 0, and Up gives -2, which is clamped to 0. An empty
// list has last == -1 and must bypass the clamp, whose upper bound may not lie below its lower
// one.
int TbsSkinComboBox::StepTarget(WORD key, int from) const {
    int last = static_cast<int>(items_.size()) - 1;
    int to;
    switch (key) {
        case VK_UP:
        case VK_LEFT: to = from - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = from + 1; break;
        case VK_PRIOR: to = from - (dropDownCount_ + 1); break;
        case VK_NEXT: to = from + (dropDownCount_ - 1); break;
        default: return from;
    }
    return last < 0 ? -1 : std::clamp(to, 0, last);
}

// While the list is open the stepping keys move only its highlight; Return commits it and Escape
// drops it, leaving the former choice. While it is closed the same keys choose at once. False
// means the key was not used here.
bool TbsSkinComboBox::KeyDown(WORD key, bool shift) {
    bool altDown = key == VK_DOWN && ::GetKeyState(VK_MENU) < 0;
    if (key == VK_F4 || altDown) {
        DroppedDown() ? CloseUp() : DropDown();
        return true;
    }
    if (DroppedDown()) {
        if (key == VK_RETURN) {
            int pick = List().Highlight();
            // Closing before choosing lets the change handler run with the list hidden and the
            // capture released.
            CloseUp();
            Choose(pick);
            return true;
        }
        if (key == VK_ESCAPE) {
            CloseUp();
            return true;
        }
        if (!IsStepKey(key)) return false;
        List().SetHighlight(StepTarget(key, List().Highlight()));
        return true;
    }
    if (!IsStepKey(key)) return false;
    Choose(StepTarget(key, itemIndex_));
    return true;
}

// Wheels may report fractions of a notch, so the remainder is carried over: three deltas of 50
// make 150, which is one notch of 120 with 30 kept. Scrolling the open list leaves the highlight
// and the choice as they are.
void TbsSkinComboBox::MouseWheel(int delta) {
    wheelRest_ += delta;
    int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ -= notches * WHEEL_DELTA;
    if (notches == 0) return;
    if (DroppedDown()) {
        List().ScrollBy(-notches);
        return;
    }
    // Down (a negative delta) is the next entry.
    int last = static_cast<int>(items_.size()) - 1;
    if (last >= 0) Choose(std::clamp(itemIndex_ - notches, 0, last));
}

bool TbsSkinComboBox::DroppedDown() const { return list_ && list_->IsOpen(); }

void TbsSkinComboBox::DropDown() {
    if (DroppedDown() || !HandleAllocated()) return;
    TbsSkinComboList& list = List();
    // Popup computes the height from the painter and the row count, so these are handed over
    // first. SetRows clears the highlight, so SetHighlight has to follow it; it also scrolls the
    // chosen entry into view.
    list.SetPainter(Painter());
    list.Font().Assign(Font());
    list.SetRows(&items_, dropDownCount_);
    list.SetHighlight(itemIndex_);
    RECT r;
    ::GetWindowRect(handle_, &r);
    TCustomForm* form = ParentForm();
    list.Popup(r, form ? form->Handle() : ::GetAncestor(handle_, GA_ROOT));
    ::SetCapture(handle_);  // a press anywhere else closes the list
    Invalidate();
}

// The list is hidden before the capture is released because ReleaseCapture sends WM_CAPTURECHANGED
// at once, which calls back into here; that inner call then finds the list closed and returns.
void TbsSkinComboBox::CloseUp() {
    if (!DroppedDown()) return;
    list_->Close();
    if (::GetCapture() == handle_) ::ReleaseCapture();
    Invalidate();
}

// Needs an existing list window, so callers check DroppedDown first. The result may lie outside
// the list, even at negative coordinates.
POINT TbsSkinComboBox::ToList(POINT client) const {
    ::MapWindowPoints(handle_, list_->Handle(), &client, 1);
    return client;
}

void TbsSkinComboBox::MouseDownAt(POINT client) {
    if (!Enabled()) return;
    if (CanFocus() && !Focused()) SetFocus();
    if (!DroppedDown()) {
        buttonDown_ = true;
        DropDown();
        return;
    }
    // With the capture held this can be a press anywhere. One on the chooser itself is on no row
    // either, so a second click on it closes the list.
    POINT at = ToList(client);
    if (list_->PressScrollBar(at)) return;  // scrolls only; the list stays open
    int row = list_->RowAt(at);
    if (row >= 0) return;  // picked on release
    CloseUp();
}

void TbsSkinComboBox::MouseMoveAt(POINT client) {
    if (!DroppedDown()) return;
    POINT at = ToList(client);
    list_->MouseMoveTo(at);
    if (list_->ScrollBarPressed()) return;  // no hot tracking while the bar is held
    int row = list_->RowAt(at);
    // Off the rows the last highlight stays, so Return can still pick it after the pointer has
    // left the list.
    if (row >= 0 && row != list_->Highlight()) list_->SetHighlight(row);
}

void TbsSkinComboBox::MouseUpAt(POINT client) {
    buttonDown_ = false;
    Invalidate();
    if (!DroppedDown()) return;
    if (list_->ReleaseScrollBar()) return;  // the end of a press on the bar picks nothing
    int row = list_->RowAt(ToList(client));
    if (row < 0) return;  // the release of the press that opened it, or outside: stays open
    CloseUp();
    Choose(row);
}

void TbsSkinComboBox::PaintBackground(HDC dc, const RECT& rect) {
    if (Parent()) Parent()->PaintBackgroundBehind(dc, *this);  // behind the frame's corners
}

void TbsSkinComboBox::Paint(HDC dc) {
    RECT r;
    ::GetClientRect(handle_, &r);
    const SkinPainter* painter = Painter();
    const SkinElement* combo = Element();
    // The frame shows only disabled, focused or normal; being pressed or open shows on the button
    // alone. The text highlight gives way while the list is open, where the highlighted row takes
    // over.
    SkinState state = DrawState(false, false);
    SkinState button = Enabled() ? (buttonDown_ || DroppedDown() ? SkinState::Down : SkinState::Normal)
                                 : SkinState::Disabled;
    bool highlight = Focused() && !DroppedDown();
    if (painter && combo) SkinControlPainter(*painter).DrawComboBox(dc, r, *combo, Text(), state, button, highlight);
    else PaintPlain(dc, r);
}

void TbsSkinComboBox::PaintPlain(HDC dc, const RECT& r) {
    ::FillRect(dc, &r, ::GetSysColorBrush(Enabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT edge = r;
    ::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    // The button is a square inside the 2-pixel sunken edge: a control 120 by 20 gets side 16, so
    // the button spans x 102 to 118 and the text x 3 to 101.
    int side = r.bottom - r.top - 4;
    RECT button{r.right - 2 - side, r.top + 2, r.right - 2, r.bottom - 2};
    ::DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (buttonDown_ ? DFCS_PUSHED : 0));
    RECT text{r.left + 3, r.top + 2, button.left - 1, r.bottom - 2};
    HGDIOBJ old = ::SelectObject(dc, Font().Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(Enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    std::string shown = Text();
    ::DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

LRESULT TbsSkinComboBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Only the mouse messages carry a point in lp; for the others this value is unused.
    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and must count as a press
        // too, or it would not close the list.
        case WM_LBUTTONDBLCLK:
            MouseDownAt(at);
            return 0;
        case WM_MOUSEMOVE:
            MouseMoveAt(at);
            return 0;
        case WM_LBUTTONUP:
            MouseUpAt(at);
            return 0;
        case WM_CAPTURECHANGED:
            // lp is the window gaining the capture. Losing it to another window, or to none,
            // closes the list, as presses elsewhere would no longer arrive here.
            if (reinterpret_cast<HWND>(lp) != handle_) CloseUp();
            break;
        case WM_KILLFOCUS:
            CloseUp();
            break;
        case WM_GETDLGCODE:
            // Keeps a dialog's keyboard navigation from using the arrows to move between controls.
            return DLGC_WANTARROWS;
        default:
            break;
    }
    return TbsSkinControl::WndProc(msg, wp, lp);
}

bool TbsSkinComboBox::ReadProperty(const std::string& name, const DefinitionValue& value, TReader& reader) {
    // Fills the fields directly, without closing the list or running the event. The index is only
    // remembered, since the entries may not have been read yet, and the row count is raised to at
    // least 1.
    if (SameText(name, "Items.Strings")) items_ = reader.Strings(value);
    else if (SameText(name, "ItemIndex")) loadedIndex_ = reader.Integer(value);
    else if (SameText(name, "DropDownCount")) dropDownCount_ = std::max(1, reader.Integer(value));
    else if (SameText(name, "OnChange")) OnChange = reader.Handler(value);
    else return TbsSkinControl::ReadProperty(name, value, reader);
    return true;
}

// The stored index is applied once the entries are all read, whatever their order; still
// loading, so no change event runs.
void TbsSkinComboBox::Loaded() {
    // Without a stored index this passes -1, which leaves the text as it is.
    SetItemIndex(loadedIndex_);
    TbsSkinControl::Loaded();
}
