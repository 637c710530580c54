/*
 * Shows a run of rows from a borrowed vector of strings in a popup window, with a scroll bar when
 * they do not all fit. The top row is the one scroll position: wheel, keys, arrows, track and
 * thumb all change it, and both the rows and the bar's layout are worked out from it afresh at
 * each use. SetRows and SetPainter come before Popup, which sizes the window from them. Picking is
 * left to the caller, which asks for the row at a point and routes presses, moves and releases to
 * the bar first.
 */
#include "skin/TbsSkinComboList.h"

#include <algorithm>

#include "skin/IniSection.h"
#include "skin/SkinControlPainter.h"

namespace {
constexpr int kPlainRowHeight = 16;
// Held arrows and track step again after a pause, then steadily, as the system's bars do.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds. The press starts the timer with the first delay, and each tick sets the same timer
// id again with the shorter one, which replaces the running timer.
constexpr UINT kFirstRepeatDelay = 300;
constexpr UINT kRepeatDelay = 50;

// The thumb is left out: it follows the pointer and has nothing to repeat.
bool IsStep(SkinScrollBarHit part) {
    return part == SkinScrollBarHit::Decrease || part == SkinScrollBarHit::Increase ||
           part == SkinScrollBarHit::PageDecrease || part == SkinScrollBarHit::PageIncrease;
}

// Without a skinned "vscrollbar" the bar still needs sizes for the shared layout: the
// system's arrow size and a thumb no shorter than half of it.
const SkinElement& PlainScrollBarElement() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and the system sizes are read once.
    static const SkinElement element = [] {
        IniSection section("plainvscrollbar");
        section.Set("Vertical", "1");
        section.Set("ButtonSize", std::to_string(::GetSystemMetrics(SM_CYVSCROLL)));
        section.Set("MinThumbSize", std::to_string(::GetSystemMetrics(SM_CYVSCROLL) / 2));
        return SkinElement::Parse(section, {});
    }();
    return element;
}
}  // namespace

TbsSkinComboList::TbsSkinComboList(TComponent* owner) : TWinControl(owner) {}

const SkinElement* TbsSkinComboList::Element() const { return painter_ ? painter_->Find("listbox") : nullptr; }

bool TbsSkinComboList::SkinnedScrollBar() const { return painter_ && painter_->Find("vscrollbar"); }

const SkinElement& TbsSkinComboList::ScrollBarElement() const {
    return SkinnedScrollBar() ? *painter_->Find("vscrollbar") : PlainScrollBarElement();
}

int TbsSkinComboList::Count() const { return items_ ? static_cast<int>(items_->size()) : 0; }

// The highest top row that still fills the view: 20 entries with 8 visible give 12, and 5 entries
// give 0.
int TbsSkinComboList::LastTop() const { return std::max(0, Count() - visibleRows_); }

// Keeps the pointer, not a copy, so the vector must outlive its use here. At least one visible row
// is kept, and scrolling, highlight and any held bar part start afresh.
void TbsSkinComboList::SetRows(const std::vector<std::string>* items, int visibleRows) {
    StopRepeat();
    items_ = items;
    visibleRows_ = std::max(1, visibleRows);
    top_ = 0;
    highlight_ = -1;
    pressed_ = hot_ = SkinScrollBarHit::None;
}

int TbsSkinComboList::RowHeight() const {
    const SkinElement* list = Element();
    return list ? painter_->TextRowHeight(list->Int("ItemHeight", 20)) : kPlainRowHeight;
}

int TbsSkinComboList::ListHeight(int rows) const {
    // Measures the frame on a sample rectangle, as the window may not exist yet; what the inner
    // rectangle leaves at top and bottom is the frame's height. Unskinned, 8 rows of 16 plus 1
    // pixel on each side make 130.
    RECT outer{0, 0, 100, 100};
    RECT inner{1, 1, 99, 99};
    if (const SkinElement* list = Element()) inner = painter_->Inside(*list, "Frame", outer);
    return rows * RowHeight() + (inner.top - outer.top) + (outer.bottom - inner.bottom);
}

RECT TbsSkinComboList::FrameInside() const {
    RECT r{};
    if (handle_) ::GetClientRect(handle_, &r);
    if (const SkinElement* list = Element()) return painter_->Inside(*list, "Frame", r);
    ::InflateRect(&r, -1, -1);
    return r;
}

RECT TbsSkinComboList::RowsArea() const {
    RECT r = FrameInside();
    if (HasScrollBar()) r.right = ScrollBarBounds().left;
    return r;
}

int TbsSkinComboList::ScrollBarWidth() const {
    if (SkinnedScrollBar()) {
        // A skin whose button part has no width falls back to the system's bar width, so the bar
        // cannot vanish while it is needed.
        int width = painter_->PartSize(ScrollBarElement(), "Button").cx;
        if (width > 0) return width;
    }
    return ::GetSystemMetrics(SM_CXVSCROLL);
}

RECT TbsSkinComboList::ScrollBarBounds() const {
    RECT inside = FrameInside();
    // Without a bar the bounds are an empty rectangle at the right edge. With one, the left side
    // is held inside the frame even if the list is narrower than the bar.
    if (!HasScrollBar()) return RECT{inside.right, inside.top, inside.right, inside.top};
    LONG left = std::max<LONG>(inside.left, inside.right - ScrollBarWidth());
    return RECT{left, inside.top, inside.right, inside.bottom};
}

bool TbsSkinComboList::HasScrollBar() const { return Count() > visibleRows_; }

SkinScrollBarLayout TbsSkinComboList::ScrollBarLayout() const {
    // The range is inclusive, hence Count() - 1: 20 entries run from 0 to 19.
    return SkinScrollBarLayout::Compute(ScrollBarElement(), ScrollBarBounds(), 0, Count() - 1, visibleRows_, top_);
}

void TbsSkinComboList::SetTop(int top) {
    top = std::clamp(top, 0, LastTop());
    if (top == top_) return;
    top_ = top;
    Invalidate();
}

// Scrolls by the least needed: with 8 visible rows and top row 0, index 10 makes row 3 the top. -1
// clears the highlight without scrolling. The index is not checked against the entries, so the
// caller keeps it in range.
void TbsSkinComboList::SetHighlight(int index) {
    highlight_ = index;
    if (index >= 0) {
        if (index < top_) top_ = index;
        if (index >= top_ + visibleRows_) top_ = index - visibleRows_ + 1;
    }
    Invalidate();
}

void TbsSkinComboList::ScrollBy(int rows) { SetTop(top_ + rows); }

int TbsSkinComboList::RowAt(POINT client) const {
    RECT area = RowsArea();
    if (!items_ || !::PtInRect(&area, client)) return -1;
    // With top row 3 and rows 16 high, a point 40 pixels into the area gives 3 + 2 = 5. Blank
    // space below the last entry counts as no row.
    int row = top_ + (client.y - area.top) / RowHeight();
    return row < Count() ? row : -1;
}

void TbsSkinComboList::StepScrollBar(SkinScrollBarHit part) {
    if (int step = ScrollBarStep(part, visibleRows_)) SetTop(top_ + step);
}

bool TbsSkinComboList::PressScrollBar(POINT client) {
    if (!HasScrollBar()) return false;
    SkinScrollBarLayout layout = ScrollBarLayout();
    if (!::PtInRect(&layout.bounds, client)) return false;
    // The part stays held until the release, even when the pointer leaves it. An arrow or the
    // track steps once at once and leaves the rest to the timer; the thumb only notes where it was
    // gripped.
    pressed_ = layout.HitTest(client);
    if (pressed_ == SkinScrollBarHit::Thumb) {
        dragOffset_ = client.y - layout.thumb.top;
    } else if (IsStep(pressed_)) {
        StepScrollBar(pressed_);
        ::SetTimer(handle_, kRepeatTimer, kFirstRepeatDelay, nullptr);
    }
    Invalidate();
    return true;
}

void TbsSkinComboList::MouseMoveTo(POINT client) {
    if (pressed_ == SkinScrollBarHit::Thumb) {
        SkinScrollBarLayout layout = ScrollBarLayout();
        // Taking off the grip offset keeps the gripped point under the pointer: with the track at
        // 17 and a grip 5 pixels into the thumb, a pointer at 60 puts the thumb 38 into the track.
        // The pointer need not be over the bar, so a drag goes on outside it.
        int offset = client.y - layout.track.top - dragOffset_;
        SetTop(layout.PositionForThumb(offset, 0, Count() - 1, visibleRows_));
        return;
    }
    // While a part is held the hot part stays as it was; it is looked up again on the first move
    // after the release.
    if (pressed_ != SkinScrollBarHit::None || !HasScrollBar()) return;
    SkinScrollBarHit hot = ScrollBarLayout().HitTest(client);
    if (hot == hot_) return;
    hot_ = hot;
    Invalidate();
}

bool TbsSkinComboList::ReleaseScrollBar() {
    // False tells the caller that the press did not begin on the bar, so the release may pick a
    // row.
    if (pressed_ == SkinScrollBarHit::None) return false;
    StopRepeat();
    pressed_ = SkinScrollBarHit::None;
    Invalidate();
    return true;
}

// A held arrow or track steps on only while the cursor stays on it: a page step stops once
// the thumb has reached the cursor.
void TbsSkinComboList::RepeatStep() {
    ::SetTimer(handle_, kRepeatTimer, kRepeatDelay, nullptr);
    // The cursor is asked for directly because a mouse held still sends no moves, while scrolling
    // shifts the thumb beneath it.
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(handle_, &cursor);
    if (ScrollBarLayout().HitTest(cursor) == pressed_) StepScrollBar(pressed_);
}

void TbsSkinComboList::StopRepeat() {
    if (handle_) ::KillTimer(handle_, kRepeatTimer);
}

void TbsSkinComboList::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.style = WS_POPUP | WS_CLIPSIBLINGS;
    params.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // For a popup style window the parent given at creation becomes its owner, which keeps the
    // list above that window. owner_ must therefore be set before the handle is created.
    params.parent = owner_;
}

void TbsSkinComboList::Popup(const RECT& anchor, HWND owner) {
    // An empty list still opens one row high; a short one shrinks to its entries.
    int rows = std::clamp(Count(), 1, visibleRows_);
    // The owner is fixed when the window is created, so a different one needs a new window.
    // Handle() below then creates it with the new owner_.
    if (owner_ != owner && HandleAllocated()) DestroyHandle();
    owner_ = owner;
    HWND wnd = Handle();
    ::SetWindowPos(wnd, HWND_TOPMOST, anchor.left, anchor.bottom, anchor.right - anchor.left, ListHeight(rows),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
}

// Hides the window but keeps it for the next Popup. The held part is cleared as well, since the
// list may be closed in the middle of a press on the bar.
void TbsSkinComboList::Close() {
    StopRepeat();
    pressed_ = hot_ = SkinScrollBarHit::None;
    if (HandleAllocated()) ::ShowWindow(handle_, SW_HIDE);
}

// The window's own visibility is the open state; no separate flag has to be kept in step with it.
bool TbsSkinComboList::IsOpen() const { return handle_ && ::IsWindowVisible(handle_); }

LRESULT TbsSkinComboList::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the chooser keeps the focus
    if (msg == WM_TIMER && wp == kRepeatTimer) {
        // A tick already queued when the timer was stopped can still arrive; with no stepping part
        // held it must not scroll.
        if (IsStep(pressed_)) RepeatStep();
        else StopRepeat();
        return 0;
    }
    return TWinControl::WndProc(msg, wp, lp);
}

void TbsSkinComboList::PaintBackground(HDC dc, const RECT& rect) {
    RECT client;
    ::GetClientRect(handle_, &client);
    if (const SkinElement* list = Element()) {
        SkinControlPainter(*painter_).DrawListFrame(dc, client, *list);
        return;
    }
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOWFRAME));
}

void TbsSkinComboList::Paint(HDC dc) {
    if (!items_) return;
    PaintRows(dc);
    if (HasScrollBar()) PaintScrollBar(dc);
}

void TbsSkinComboList::PaintRows(HDC dc) {
    RECT area = RowsArea();
    const SkinElement* list = Element();
    HGDIOBJ old = ::SelectObject(dc, Font().Handle());
    int height = RowHeight();
    // Stops at the last entry or the last visible row, whichever comes first, so a short list
    // leaves the rest of its background showing.
    for (int row = top_; row < Count() && row < top_ + visibleRows_; ++row) {
        RECT r{area.left, area.top + (row - top_) * height, area.right, area.top + (row - top_ + 1) * height};
        const std::string& text = (*items_)[row];
        if (list) {
            SkinControlPainter(*painter_).DrawListItem(dc, r, *list, text, row == highlight_ ? SkinState::Active
                                                                                                : SkinState::Normal);
            continue;
        }
        bool on = row == highlight_;
        ::FillRect(dc, &r, ::GetSysColorBrush(on ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(on ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t = r;
        t.left += 2;
        ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    ::SelectObject(dc, old);
}

SkinState TbsSkinComboList::ScrollBarPartState(SkinScrollBarHit part) const {
    // While one part is held the others are drawn normal, even the one last marked hot, so only
    // one part stands out at a time.
    if (pressed_ == part) return SkinState::Down;
    return pressed_ == SkinScrollBarHit::None && hot_ == part ? SkinState::Hot : SkinState::Normal;
}

void TbsSkinComboList::PaintScrollBar(HDC dc) const {
    SkinScrollBarLayout layout = ScrollBarLayout();
    if (!SkinnedScrollBar()) {
        PaintPlainScrollBar(dc, layout);
        return;
    }
    SkinScrollBarStates states;
    states.decrease = ScrollBarPartState(SkinScrollBarHit::Decrease);
    states.increase = ScrollBarPartState(SkinScrollBarHit::Increase);
    states.thumb = ScrollBarPartState(SkinScrollBarHit::Thumb);
    SkinControlPainter(*painter_).DrawScrollBar(dc, ScrollBarElement(), layout, states);
}

void TbsSkinComboList::PaintPlainScrollBar(HDC dc, const SkinScrollBarLayout& layout) const {
    RECT track = layout.bounds;
    ::FillRect(dc, &track, ::GetSysColorBrush(COLOR_SCROLLBAR));
    auto arrow = [&](RECT r, UINT kind, SkinScrollBarHit part) {
        ::DrawFrameControl(dc, &r, DFC_SCROLL, kind | (pressed_ == part ? DFCS_PUSHED : 0));
    };
    arrow(layout.decrease, DFCS_SCROLLUP, SkinScrollBarHit::Decrease);
    arrow(layout.increase, DFCS_SCROLLDOWN, SkinScrollBarHit::Increase);
    // The layout can come without a thumb; the track and arrows are then all there is to draw.
    if (!layout.HasThumb()) return;
    RECT thumb = layout.thumb;
    ::FillRect(dc, &thumb, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}
